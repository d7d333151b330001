#include "MarkColumn.h"

#include <array>
#include <cmath>
#include <vector>

#include <QPainter>

#include "chat/MessageMapRules.h"

namespace ostrel {

MarkColumn::MarkColumn(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void MarkColumn::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged();
    update();
}

void MarkColumn::setSpacing(double spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    emit spacingChanged();
    update();
}

void MarkColumn::setMarkWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    emit markWidthChanged();
    update();
}

void MarkColumn::setMarkHeight(double height)
{
    if (m_height == height)
        return;
    m_height = height;
    emit markHeightChanged();
    update();
}

void MarkColumn::setMarkOpacity(double opacity)
{
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    emit markOpacityChanged();
    update();
}

void MarkColumn::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void MarkColumn::setSkipped(const QList<int>& skipped)
{
    if (m_skipped == skipped)
        return;
    m_skipped = skipped;
    emit skippedChanged();
    update();
}

void MarkColumn::paint(QPainter* painter)
{
    if (m_count <= 0 || !(m_spacing > 0) || !(m_width > 0) || !(m_height > 0) || !(m_opacity > 0)
        || !m_color.isValid())
        return;
    std::vector<bool> skip(size_t(m_count), false);
    for (int i : std::as_const(m_skipped)) {
        if (i >= 0 && i < m_count)
            skip[size_t(i)] = true;
    }
    const double top = messagemap::markTop(m_spacing, m_height);
    const double radius = m_height / 2;

    // Thousands of marks may stand a fraction of a pixel apart, and drawing
    // each capsule anew costs too much for every frame of the map widening:
    // the capsule is drawn once for every eighth of a device pixel it can
    // start at, and each mark is stamped from the nearest of those.
    const QTransform toDevice = painter->deviceTransform();
    if (toDevice.type() > QTransform::TxScale || !(toDevice.m11() > 0) || !(toDevice.m22() > 0)) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->setOpacity(m_opacity);
        for (int i = 0; i < m_count; ++i) {
            if (!skip[size_t(i)])
                painter->drawRoundedRect(QRectF(inset, i * m_spacing + top, m_width, m_height), radius, radius);
        }
        return;
    }
    constexpr int phases = 8;
    const double sx = toDevice.m11();
    const double sy = toDevice.m22();
    const double x = inset * sx + toDevice.dx();
    const double column = std::floor(x);
    const double w = m_width * sx;
    const double h = m_height * sy;
    const QSize size(int(std::ceil(x - column + w)) + 1, int(std::ceil(h)) + 2);
    std::array<QImage, phases> stamps;
    for (int p = 0; p < phases; ++p) {
        QImage stamp(size, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        QPainter on(&stamp);
        on.setRenderHint(QPainter::Antialiasing);
        on.setPen(Qt::NoPen);
        on.setBrush(m_color);
        on.setOpacity(m_opacity);
        on.drawRoundedRect(QRectF(x - column, double(p) / phases, w, h), radius * sy, radius * sy);
        on.end();
        stamp.setDevicePixelRatio(sy);
        stamps[size_t(p)] = std::move(stamp);
    }
    const double stampX = (column - toDevice.dx()) / sx;
    for (int i = 0; i < m_count; ++i) {
        if (skip[size_t(i)])
            continue;
        const double y = (i * m_spacing + top) * sy + toDevice.dy();
        double row = std::floor(y);
        int p = int(std::lround((y - row) * phases));
        if (p == phases) {
            row += 1;
            p = 0;
        }
        painter->drawImage(QPointF(stampX, (row - toDevice.dy()) / sy), stamps[size_t(p)]);
    }
}

} // namespace ostrel
