#pragma once
// Draws one decoded picture stretched to the item's size: smooth while the
// picture is shown up to twice its fitted size, plainer above that so large
// magnified pictures stay quick. The viewer lays it out; main thread.

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class PictureCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool fine READ fine WRITE setFine NOTIFY fineChanged)

public:
    explicit PictureCanvas(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool fine() const { return m_fine; }
    void setFine(bool fine);

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void fineChanged();

private:
    QImage m_image;
    bool m_fine = true;
};

} // namespace ostrel
