/*
 * Builds the backdrop in memory from the bottom up: base colour, picture, tint, then sheen and
 * hairline. The coroutine awaits nothing and hands straight to the static paint, which takes the
 * choice of layers and their strengths from PaneLayers. A plain pane ends early as one flat fill.
 * The picture goes through saturation first and blur second, and each step gives its input back
 * unchanged when it has nothing to do.
 */
#include "workspace/LookBackdropPainter.h"

#include <QLinearGradient>
#include <QPainter>

#include "window/PaneLayers.h"
#include "workspace/WorkspaceLooks.h"

namespace ostrel {

namespace {

// A soft blur: the picture drawn small and stretched back smoothly.
QImage blurred(const QImage& picture, double radius)
{
    if (radius <= 0 || picture.isNull())
        return picture;
    const double factor = std::max(1.0, radius / 2);
    // A radius of 20 gives a factor of 10, so 1200 by 800 shrinks to 120 by 80 before it is
    // stretched back. The floor of 1 keeps a picture 5 pixels wide from shrinking to width 0,
    // which would leave a null image.
    const QSize small(std::max(1, int(picture.width() / factor)), std::max(1, int(picture.height() / factor)));
    return picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage saturated(QImage picture, double saturation)
{
    if (saturation <= 1 || picture.isNull())
        return picture;
    // The loop reads each pixel as a plain 32-bit QRgb, so the format must be settled before
    // scanLine is used.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            QColor colour = QColor::fromRgba(line[x]).toHsl();
            // Held to 1, the top of the HSL range: 0.6 at a strength of 1.8 would be 1.08.
            colour.setHslF(colour.hslHueF(), std::min(1.0, colour.hslSaturationF() * saturation), colour.lightnessF(),
                           colour.alphaF());
            line[x] = colour.rgba();
        }
    }
    return picture;
}

} // namespace

QCoro::Task<std::optional<QImage>> LookBackdropPainter::renderBackdrop(LookBackdrop backdrop)
{
    co_return paint(backdrop);
}

std::optional<QImage> LookBackdropPainter::paint(const LookBackdrop& backdrop)
{
    const QSize size = backdrop.size;
    if (size.width() < 1 || size.height() < 1 || size.width() > WorkspaceLooks::largestSide
        || size.height() > WorkspaceLooks::largestSide)
        return std::nullopt;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    const PaneLayers layers = PaneLayers::make(backdrop.settings, BackgroundPane::workspace, backdrop.palette,
                                               backdrop.picture.has_value(), false);
    if (layers.plain) {
        out.fill(layers.paneColor);
        return out;
    }
    out.fill(layers.base);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, 0), QSizeF(size));
    if (layers.picture && backdrop.picture && !backdrop.picture->isNull()) {
        const QImage& picture = *backdrop.picture;
        const QRectF place = backdrop.pictureRect;
        // Cropped to fill its place, as the pane's picture is.
        const QSizeF filled = QSizeF(picture.size()).scaled(place.size(), Qt::KeepAspectRatioByExpanding);
        // A 400 by 200 picture in a 100 by 100 place grows to cover it at 200 by 100, centred, and
        // the clip cuts 50 from each side.
        const QRectF target(place.center() - QPointF(filled.width() / 2, filled.height() / 2), filled);
        painter.save();
        painter.setClipRect(place.intersected(frame));
        painter.drawImage(target, blurred(saturated(picture, layers.saturation), layers.blur));
        painter.restore();
    }
    painter.setOpacity(layers.tintOpacity);
    painter.fillRect(frame, layers.tint);
    // The sheen and hairline carry their own alpha, so the tint's opacity must not weaken them.
    painter.setOpacity(1);
    if (layers.glass) {
        QLinearGradient sheen(QPointF(0, 0), QPointF(size.width() / 2.0, size.height() / 2.0));
        sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.14f));
        sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter.fillRect(frame, sheen);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
        // The half-pixel inset centres the 1-wide line on the outermost pixels; on the bare edge
        // half of it would fall outside the image.
        painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.end();
    return out;
}

} // namespace ostrel
