#include "MarkColumn.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace {

// Eight bytes, two premultiplied pixels, and the same widened for the
// products of a blend.
using PixelPair = std::uint8_t __attribute__((vector_size(8)));
using WidePair = std::uint16_t __attribute__((vector_size(16)));

// One capsule, ready to be laid over the marks before it two pixels at a
// time: its pixels, and for each byte what the pixel leaves of what lies
// under it (255 less its alpha). Rows that are wholly transparent are left
// out: laying them over changes nothing.
struct Stamp {
    int firstRow = 0;
    int rows = 0;
    int pairs = 0; // per row
    std::vector<PixelPair> pixels;
    std::vector<WidePair> keeps;
};

Stamp stampOf(const QImage& image, int pairs)
{
    Stamp stamp;
    stamp.pairs = pairs;
    int first = image.height();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb pixel) { return pixel != 0; })) {
            first = std::min(first, y);
            last = y;
        }
    }
    if (last < first)
        return stamp;
    stamp.firstRow = first;
    stamp.rows = last - first + 1;
    for (int y = first; y <= last; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int pair = 0; pair < pairs; ++pair) {
            QRgb two[2] = {0, 0};
            WidePair keep{};
            for (int i = 0; i < 2; ++i) {
                const int x = 2 * pair + i;
                if (x < image.width())
                    two[i] = line[x];
                for (int byte = 0; byte < 4; ++byte)
                    keep[4 * i + byte] = std::uint16_t(255 - qAlpha(two[i]));
            }
            PixelPair pixels;
            std::memcpy(&pixels, two, sizeof pixels);
            stamp.pixels.push_back(pixels);
            stamp.keeps.push_back(keep);
        }
    }
    return stamp;
}

// Each byte of `under` times its keep, rounded as the raster engine rounds,
// plus the stamp's pixels.
inline PixelPair blend(PixelPair under, PixelPair pixels, WidePair keeps)
{
    // Widened by interleaving with zeros, which compiles to one instruction
    // where a conversion takes several.
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    Bytes wide;
    if constexpr (std::endian::native == std::endian::little)
        wide = __builtin_shufflevector(under, PixelPair{}, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    else
        wide = __builtin_shufflevector(under, PixelPair{}, 8, 0, 9, 1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6, 15, 7);
    WidePair kept = std::bit_cast<WidePair>(wide) * keeps;
    kept = (kept + (kept >> 8) + 0x80) >> 8;
    return __builtin_convertvector(kept, PixelPair) + pixels;
}

// Where a picture's pixels are, for laying stamps over it.
struct Canvas {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    int height = 0;
};

// Lays `stamp` over `canvas` with its top row at `row`, the way the raster
// engine lays one premultiplied image over another (source over, each
// product rounded as it rounds it), so the result is the one drawing the
// stamp there would give.
void layOver(const Canvas& canvas, int row, const Stamp& stamp)
{
    const int top = row + stamp.firstRow;
    const int from = std::max(0, -top);
    const int to = std::min(stamp.rows, canvas.height - top);
    for (int y = from; y < to; ++y) {
        uchar* line = canvas.bits + (top + y) * canvas.stride;
        const size_t at = size_t(y) * size_t(stamp.pairs);
        for (int pair = 0; pair < stamp.pairs; ++pair) {
            PixelPair under;
            std::memcpy(&under, line + 8 * pair, sizeof under);
            const PixelPair over = blend(under, stamp.pixels[at + size_t(pair)], stamp.keeps[at + size_t(pair)]);
            std::memcpy(line + 8 * pair, &over, sizeof over);
        }
    }
}

} // namespace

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
    // start at, and each mark is laid from the nearest of those into one
    // picture of the column, which is drawn once.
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
    const int pairs = (size.width() + 1) / 2;
    std::array<Stamp, phases> stamps;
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
        stamps[size_t(p)] = stampOf(stamp, pairs);
    }
    // Where each mark's stamp starts: its device pixel row and its eighth.
    const auto placeOf = [&](int i) {
        const double y = (i * m_spacing + top) * sy + toDevice.dy();
        double row = std::floor(y);
        // Rounded half up, as lround would, without a call per mark.
        const double eighths = (y - row) * phases;
        int p = int(eighths);
        if (eighths - p >= 0.5)
            ++p;
        if (p == phases) {
            row += 1;
            p = 0;
        }
        return std::pair(row, p);
    };
    // The picture covers the device rows the marks reach, as far as the
    // device goes.
    const double firstRow = std::max(placeOf(0).first, 0.0);
    const double endRow = std::min(placeOf(m_count - 1).first + size.height(), double(painter->device()->height()));
    if (!(endRow > firstRow))
        return;
    QImage picture(2 * pairs, int(endRow - firstRow), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const Canvas canvas{picture.bits(), picture.bytesPerLine(), picture.height()};
    for (int i = 0; i < m_count; ++i) {
        if (skip[size_t(i)])
            continue;
        const auto [row, p] = placeOf(i);
        if (row < endRow)
            layOver(canvas, int(row - firstRow), stamps[size_t(p)]);
    }
    picture.setDevicePixelRatio(sy);
    painter->drawImage(QPointF((column - toDevice.dx()) / sx, (firstRow - toDevice.dy()) / sy), picture);
}

} // namespace ostrel
