// The message map's column of resting marks, laid into one picture, looks
// the way it does when each mark's capsule is drawn on its own.

#include <array>
#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include "chat/MarkColumn.h"
#include "chat/MessageMapRules.h"

using namespace ostrel;

namespace {

// Lengths are in logical units, before the painter's scale. `skipped` holds mark indices counted
// from 0; a skipped mark still takes up its place in the spacing.
struct Marks {
    int count = 0;
    double spacing = 0;
    double width = 3;
    double height = 3;
    double opacity = 1;
    QList<int> skipped;
};

// Each mark drawn as its own image: the capsule made once for every eighth
// of a device pixel it can start at, and drawn where the mark stands.
void drawEachMark(QPainter& painter, const Marks& marks, const QColor& color)
{
    // Only the scale and offset of this transform are used below, so the painter may be scaled and
    // moved but not rotated or sheared.
    const QTransform toDevice = painter.deviceTransform();
    const double top = messagemap::markTop(marks.spacing, marks.height);
    const double radius = marks.height / 2;
    constexpr int phases = 8;
    const double sx = toDevice.m11();
    const double sy = toDevice.m22();
    const double x = MarkColumn::inset * sx + toDevice.dx();
    // The stamp is placed at a whole device column, and the remaining fraction, x - column, is
    // drawn into the stamp itself. Placing it at a fraction would blur the edges a second time.
    const double column = std::floor(x);
    const double w = marks.width * sx;
    const double h = marks.height * sy;
    // The spare rows hold the shift of up to 7/8 pixel: a mark 3 pixels high at the last phase
    // covers 0.875 to 3.875, within the 5 rows it gets. The spare column does the same for the
    // sideways fraction.
    const QSize size(int(std::ceil(x - column + w)) + 1, int(std::ceil(h)) + 2);
    std::array<QImage, phases> stamps;
    for (int p = 0; p < phases; ++p) {
        QImage stamp(size, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        QPainter on(&stamp);
        on.setRenderHint(QPainter::Antialiasing);
        on.setPen(Qt::NoPen);
        on.setBrush(color);
        on.setOpacity(marks.opacity);
        on.drawRoundedRect(QRectF(x - column, double(p) / phases, w, h), radius * sy, radius * sy);
        // Painting has to end before the image is moved into the array.
        on.end();
        // The stamp is already in device pixels. This ratio cancels the painter's scale, so that
        // one stamp pixel covers one device pixel.
        stamp.setDevicePixelRatio(sy);
        stamps[size_t(p)] = std::move(stamp);
    }
    for (int i = 0; i < marks.count; ++i) {
        if (marks.skipped.contains(i))
            continue;
        const double y = (i * marks.spacing + top) * sy + toDevice.dy();
        double row = std::floor(y);
        // The fraction of the row is rounded to the nearest eighth. For y = 7.3, 0.3 * 8 = 2.4
        // gives phase 2 on row 7; for y = 7.95, 7.6 rounds to 8, which is no phase, so it becomes
        // phase 0 on row 8.
        int p = int(std::lround((y - row) * phases));
        if (p == phases) {
            row += 1;
            p = 0;
        }
        // The painter will apply its transform again, so the device position is first taken back
        // through it; the stamp then lands on the whole column and row worked out above.
        painter.drawImage(QPointF((column - toDevice.dx()) / sx, (row - toDevice.dy()) / sy), stamps[size_t(p)]);
    }
}

QImage canvas(double scale, double logicalHeight)
{
    QImage image(int(std::ceil(30 * scale)), int(std::ceil(logicalHeight * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class TestMarkPicture : public QObject {
    Q_OBJECT

private slots:
    void sameAsEachMarkDrawn_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QList<int>>("skipped");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        // Marks 3 high at this spacing lie about 26 deep, so their 0.6 opacity adds up, and the
        // order and number of blends matter.
        QTest::newRow("5,000 marks a ninth of a pixel apart") << 5000 << 0.11256 << 3.0 << 3.0 << 0.6 << QList<int>{4999}
                                                              << 1.0 << QPointF();
        QTest::newRow("1,000 marks, two left out") << 1000 << 0.5628 << 3.0 << 3.0 << 0.6 << QList<int>{0, 500} << 1.0
                                                   << QPointF();
        QTest::newRow("at the pitch, with gaps") << 30 << 10.0 << 3.0 << 3.0 << 1.0 << QList<int>{1, 4, 29} << 1.0
                                                 << QPointF();
        // With marks 2 high and 1.37 apart, neighbours overlap; leaving out mark 200 opens a gap
        // of only 2.74 - 2 = 0.74 between 199 and 201.
        QTest::newRow("widened, overlapping") << 400 << 1.37 << 8.0 << 2.0 << 1.0 << QList<int>{0, 200} << 1.0
                                              << QPointF();
        QTest::newRow("half-way through widening") << 300 << 0.9 << 5.37 << 2.5 << 0.8 << QList<int>{} << 1.0
                                                   << QPointF();
        QTest::newRow("twice the pixels") << 800 << 0.7 << 3.0 << 3.0 << 0.6 << QList<int>{3} << 2.0 << QPointF();
        QTest::newRow("one and a half times the pixels, off the pixel grid")
            << 600 << 0.83 << 3.0 << 3.0 << 0.6 << QList<int>{} << 1.5 << QPointF(0.3, 0.45);
        QTest::newRow("starting above the picture") << 200 << 0.1 << 3.0 << 3.0 << 0.6 << QList<int>{} << 1.0
                                                    << QPointF(0, -1.2);
    }
    void sameAsEachMarkDrawn()
    {
        QFETCH(int, count);
        QFETCH(double, spacing);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, opacity);
        QFETCH(QList<int>, skipped);
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        const QColor color(0x8a, 0x8f, 0x98);
        // The extra 4 leaves room below the last mark: 30 marks at a pitch of 10 give a canvas 304
        // high at scale 1.
        const double logicalHeight = count * spacing + 4;

        QImage expected = canvas(scale, logicalHeight);
        {
            // The inner block ends the painter before the image is read. Both pictures must get
            // the same scale and then offset; in that order the offset is in logical units, so 0.3
            // at scale 1.5 moves 0.45 device pixels.
            QPainter painter(&expected);
            painter.scale(scale, scale);
            painter.translate(offset);
            drawEachMark(painter, Marks{count, spacing, width, height, opacity, skipped}, color);
        }
        QImage got = canvas(scale, logicalHeight);
        {
            MarkColumn marks;
            marks.setCount(count);
            marks.setSpacing(spacing);
            marks.setMarkWidth(width);
            marks.setMarkHeight(height);
            marks.setMarkOpacity(opacity);
            marks.setColor(color);
            marks.setSkipped(skipped);
            QPainter painter(&got);
            painter.scale(scale, scale);
            painter.translate(offset);
            marks.paint(&painter);
        }

        int drawn = 0;
        int worst = 0;
        QPoint where;
        for (int y = 0; y < got.height(); ++y) {
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = got.pixel(x, y);
                if (qAlpha(a) > 0)
                    ++drawn;
                // The largest difference among the four channels counts, so an error in one is not
                // averaged away by the others.
                const int off = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (off > worst) {
                    worst = off;
                    where = QPoint(x, y);
                }
            }
        }
        // Two blank pictures would match perfectly, so the expected one must have some ink.
        QVERIFY(drawn > 0);
        // One step in 255 is allowed for rounding; on failure the message gives the first pixel
        // with the largest difference.
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1/255 off at %2, %3").arg(worst).arg(where.x()).arg(where.y())));
    }
};

QTEST_MAIN(TestMarkPicture)
#include "tst_markpicture.moc"
