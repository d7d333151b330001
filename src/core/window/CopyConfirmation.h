#pragma once
// CopyConfirmation: the state behind a copy button. `press` puts the text on
// the clipboard and shows the check mark for 1.5 seconds; every press starts
// its own reset, so an earlier press's reset is not put off by a later one.
//
// Made by the copy button view and handed the engine's services; main
// thread. Time comes from their scheduler: without one the check mark stays.

#include <chrono>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "settings/ViewServices.h"

namespace ostrel {

class CopyConfirmation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    // A concealed copy is kept out of clipboard managers' history.
    Q_PROPERTY(bool concealed READ concealed WRITE setConcealed NOTIFY concealedChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY copiedChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)

public:
    static constexpr std::chrono::milliseconds shown{1500};

    using QObject::QObject;

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    bool concealed() const { return m_concealed; }
    void setConcealed(bool concealed);
    bool copied() const { return m_copied; }
    QString symbol() const;
    // "Copied" while the check mark shows, else the label.
    QString accessibleName() const;
    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }

    Q_INVOKABLE void press(const QString& text);

signals:
    void labelChanged();
    void concealedChanged();
    void copiedChanged();
    void accessibleNameChanged();

private:
    void setCopied(bool copied);

    ViewServices* m_services = nullptr;
    QString m_label;
    bool m_copied = false;
    bool m_concealed = false;
};

} // namespace ostrel
