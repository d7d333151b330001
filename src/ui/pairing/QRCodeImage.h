#pragma once
// QRCodeImage: draws a text as a QR code over the whole item, each module a
// hard-edged square (no smoothing), made afresh on every paint. `drawable`
// is false when the text fits in no QR code; the item then draws nothing.
// Main thread (a Qt Quick item).

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class QRCodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool drawable READ drawable NOTIFY textChanged)

public:
    explicit QRCodeImage(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool drawable() const { return m_drawable; }

    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    bool m_drawable = false;
};

} // namespace ostrel
