#pragma once
// A message row's text, held by a C++ object that the row's views follow in
// C++ (MarkdownDocument, LinkRouter): a streaming reply's text is long and
// changes many times a second, and each binding or QML string property it
// passed through would make a script string of the whole text, which the
// script engine's collector then has to sweep.
//
// Made by the row view; main thread.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class RowText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit RowText(QObject* parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        if (m_text == text)
            return;
        m_text = text;
        emit textChanged();
    }

signals:
    void textChanged();

private:
    QString m_text;
};

} // namespace ostrel
