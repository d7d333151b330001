// The wrapping layout's rows: where items break, their measured sizes, the
// space the layout asks for and where each item lands.

#include <QTest>

#include "prompt/FlowRows.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// An item of a natural size; `wraps` items give up width for height like a
// paragraph (same area), others keep their width whatever is proposed.
struct Item {
    QSizeF natural;
    bool wraps = false;
};

struct Measured {
    QList<FlowRow> rows;
    QList<int> measures; // times each item was measured
};

Measured breakRows(const QList<Item>& items, qreal maximum, const FlowRows& flow)
{
    Measured out;
    out.measures = QList<int>(items.size(), 0);
    const auto measure = [&](int i, std::optional<qreal> width) {
        ++out.measures[i];
        const Item& item = items[i];
        if (!width || !item.wraps)
            return item.natural;
        const int lines = int(std::ceil(item.natural.width() / *width));
        return QSizeF(*width, item.natural.height() * lines);
    };
    out.rows = flow.rows(int(items.size()), measure, maximum);
    return out;
}

QList<QList<int>> indices(const QList<FlowRow>& rows)
{
    QList<QList<int>> out;
    for (const FlowRow& row : rows)
        out.append(row.indices);
    return out;
}

} // namespace

class TestFlowRows : public QObject {
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<qreal>("maximum");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<QList<QList<int>>>("expected");
        QTest::addColumn<QSizeF>("size"); // for the maximum proposed (none when open)
        QTest::addColumn<QList<int>>("measures");

        const auto item = [](qreal w, qreal h, bool wraps = false) { return Item{QSizeF(w, h), wraps}; };
        QTest::newRow("no items") << QList<Item>{} << 100.0 << 8.0 << QList<QList<int>>{} << QSizeF(0, 0)
                                  << QList<int>{};
        QTest::newRow("exact fit stays on the row")
            << QList<Item>{item(46, 20), item(46, 20)} << 100.0 << 8.0 << QList<QList<int>>{{0, 1}}
            << QSizeF(100, 20) << QList<int>{1, 1};
        QTest::newRow("one point over wraps")
            << QList<Item>{item(46, 20), item(47, 20)} << 100.0 << 8.0 << QList<QList<int>>{{0}, {1}}
            << QSizeF(47, 48) << QList<int>{1, 1};
        QTest::newRow("open width puts all on one row")
            << QList<Item>{item(300, 20), item(500, 30), item(10, 10)} << FlowRows::open << 8.0
            << QList<QList<int>>{{0, 1, 2}} << QSizeF(826, 30) << QList<int>{1, 1, 1};
        QTest::newRow("too wide wraps at the width on a row of its own")
            << QList<Item>{item(30, 20), item(250, 20, true), item(30, 20)} << 100.0 << 8.0
            << QList<QList<int>>{{0}, {1}, {2}} << QSizeF(100, 20 + 8 + 60 + 8 + 20) << QList<int>{1, 2, 1};
        QTest::newRow("too wide first item takes the empty row")
            << QList<Item>{item(150, 20, true), item(10, 20)} << 100.0 << 8.0 << QList<QList<int>>{{0}, {1}}
            << QSizeF(100, 40 + 8 + 20) << QList<int>{2, 1};
        QTest::newRow("unbreakable item keeps its width, size keeps the proposal")
            << QList<Item>{item(150, 20)} << 100.0 << 8.0 << QList<QList<int>>{{0}} << QSizeF(100, 20)
            << QList<int>{2};
        QTest::newRow("three rows of 20, 30, 20 with gap 8")
            << QList<Item>{item(60, 20), item(60, 30), item(60, 20)} << 100.0 << 8.0
            << QList<QList<int>>{{0}, {1}, {2}} << QSizeF(60, 86) << QList<int>{1, 1, 1};
    }

    void rows()
    {
        QFETCH(QList<Item>, items);
        QFETCH(qreal, maximum);
        QFETCH(qreal, spacing);
        QFETCH(QList<QList<int>>, expected);
        QFETCH(QSizeF, size);
        QFETCH(QList<int>, measures);

        const FlowRows flow(spacing);
        const Measured got = breakRows(items, maximum, flow);
        QCOMPARE(indices(got.rows), expected);
        QCOMPARE(got.measures, measures);
        const std::optional<qreal> proposed = std::isinf(maximum) ? std::nullopt : std::optional<qreal>(maximum);
        QCOMPARE(flow.size(got.rows, proposed), size);
    }

    void placesTopAlignedWithGaps_data()
    {
        QTest::addColumn<std::optional<qreal>>("lineSpacing");
        QTest::addColumn<QList<QPointF>>("expected");
        // Row one: 40×20 and 40×50 (top-aligned); row two: 90×10.
        QTest::newRow("line gap defaults to spacing")
            << std::optional<qreal>() << QList<QPointF>{{0, 0}, {48, 0}, {0, 58}};
        QTest::newRow("line gap 0 makes rows touch")
            << std::optional<qreal>(0) << QList<QPointF>{{0, 0}, {48, 0}, {0, 50}};
    }

    void placesTopAlignedWithGaps()
    {
        QFETCH(std::optional<qreal>, lineSpacing);
        QFETCH(QList<QPointF>, expected);
        const FlowRows flow(8, lineSpacing);
        const QList<Item> items{{QSizeF(40, 20)}, {QSizeF(40, 50)}, {QSizeF(90, 10)}};
        const QList<FlowRow> rows = breakRows(items, 100, flow).rows;
        QCOMPARE(rows.first().height, 50.0);
        QCOMPARE(flow.positions(rows, 3), expected);
        QCOMPARE(flow.size(rows, 100.0).height(), 50 + lineSpacing.value_or(8) + 10);
    }

    void laterItemJoinsTheRemeasuredRowOnlyWhenItFits()
    {
        // 250 wide at most 100 wraps to 100, so nothing fits beside it.
        const FlowRows flow(8);
        const QList<Item> items{{QSizeF(250, 20), true}, {QSizeF(1, 20)}};
        QCOMPARE(indices(breakRows(items, 100, flow).rows), (QList<QList<int>>{{0}, {1}}));
    }
};

OSTREL_TEST_APPLESS_MAIN(TestFlowRows)

#include "tst_flowrows.moc"
