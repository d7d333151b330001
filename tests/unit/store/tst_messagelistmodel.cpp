// The chat's list model: merged pages become row-level signals, a streamed
// change touches one row, and the model stays consistent under the tester.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "store/MessageListModel.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Agent and time are fixed, so two messages built from the same id, seq and text are equal in
// every field set here. Differences between two pages then come only from the arguments.
Message message(const QString& id, qint64 seq, const QString& text = {})
{
    Message m;
    m.id = id;
    m.seq = seq;
    m.text = text;
    m.agentId = QStringLiteral("a");
    m.createdAt = QStringLiteral("2024-05-01T10:00:00Z");
    return m;
}

// Reads the ids through data() and IdRole instead of messages(), so the comparisons check what a
// view would be given, in row order.
QStringList ids(const MessageListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row), MessageListModel::IdRole).toString());
    return out;
}

} // namespace

// Each test builds its own model, so no rows or signal counts carry over from one test to the
// next.
class TestMessageListModel : public QObject {
    Q_OBJECT

private slots:
    void mergedPageChangesOnlyWhatDiffers()
    {
        MessageListModel model(QStringLiteral("a"));
        // Attached while the model is still empty, so it also watches the first fill. In QtTest
        // mode a broken model rule is reported as a failure of the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!model.isLoaded());
        model.setMessages({message("m1", 1), message("m2", 2), message("m3", 3), message("m4", 4)});
        QVERIFY(model.isLoaded());

        // The spies start after the first fill, so the counts below belong to the second
        // setMessages alone.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A persistent index on m3 must follow it through the changes.
        QPersistentModelIndex m3(model.index(2));

        // m2 and m4 drop out, m0, m5 and m6 are new, and m3 has a new text. The kept ids m1 and m3
        // stay in the same relative order, which is what allows row-level changes instead of a
        // reset.
        model.setMessages({message("m0", 0), message("m1", 1), message("m3", 3, "edited"), message("m5", 5),
                           message("m6", 6)});

        QCOMPARE(ids(model), (QStringList{"m0", "m1", "m3", "m5", "m6"}));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 2); // m4, then m2
        QCOMPARE(inserted.count(), 2); // m0, then m5..m6 as one run
        // rowsInserted carries parent, first row and last row. With m0, m1 and m3 already in rows
        // 0 to 2, the run m5..m6 takes rows 3 to 4.
        QCOMPARE(inserted.at(1).at(1).toInt(), 3);
        QCOMPARE(inserted.at(1).at(2).toInt(), 4);
        // m1 was built anew with equal values and must not count as changed; only m3 differs.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 2);
        // m3 began in row 2 as well: removing m2 moves it to row 1, and inserting m0 moves it back
        // to 2.
        QCOMPARE(m3.row(), 2);
        QCOMPARE(m3.data(MessageListModel::TextRole).toString(), QStringLiteral("edited"));

        // The same list again is silent.
        changed.clear();
        model.setMessages(model.messages());
        QCOMPARE(changed.count(), 0);
    }

    void reorderOrRepeatedIdsReset()
    {
        MessageListModel model(QStringLiteral("a"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessages({message("m1", 1), message("m2", 2)});
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setMessages({message("m2", 2), message("m1", 1)});
        QCOMPARE(reset.count(), 1);
        // The spy still holds the reset from the swap, so this one makes two. Both copies of m1
        // are kept as rows.
        model.setMessages({message("m1", 1), message("m1", 1)});
        QCOMPARE(reset.count(), 2);
        QCOMPARE(model.rowCount(), 2);
    }

    void editTouchesOneRowWithItsRoles()
    {
        MessageListModel model(QStringLiteral("a"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessages({message("m1", 1, "abc"), message("m2", 2, "x")});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The function changes the stored message in place, and the Edited value tells the model
        // which part was touched, so that it can name the roles.
        model.editAt(model.lastRowOf("m1"), [](Message& m) { m.text += u"de"; },
                     MessageListModel::Edited::text);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 0);
        // The whole record contains the text too, so a view reading either role has to be told.
        const auto roles = changed.at(0).at(2).value<QList<int>>();
        QVERIFY(roles.contains(MessageListModel::TextRole));
        QVERIFY(roles.contains(MessageListModel::MessageRecordRole));
        QCOMPARE(model.data(model.index(0), MessageListModel::TextRole).toString(), QStringLiteral("abcde"));
        QCOMPARE(model.data(model.index(0), MessageListModel::MessageRecordRole).value<Message>().text,
                 QStringLiteral("abcde"));

        // A message's first text, and its text taken away, change more than the text.
        model.setMessages({message("m1", 1, ""), message("m2", 2, "x")});
        // Emptying the text through setMessages is a change of its own, so its signal is dropped
        // before the three edits are counted.
        changed.clear();
        model.editAt(0, [](Message& m) { m.text = QStringLiteral("a"); }, MessageListModel::Edited::text);
        model.editAt(0, [](Message& m) { m.text += QStringLiteral("b"); }, MessageListModel::Edited::text);
        model.editAt(0, [](Message& m) { m.text.clear(); }, MessageListModel::Edited::text);
        QCOMPARE(changed.count(), 3);
        // In dataChanged an empty role list means that any role may have changed. It is expected
        // when the text goes from empty to "a" and from "ab" to empty, but not from "a" to "ab".
        QVERIFY(changed.at(0).at(2).value<QList<int>>().isEmpty());
        QVERIFY(changed.at(1).at(2).value<QList<int>>().contains(MessageListModel::TextRole));
        QVERIFY(changed.at(2).at(2).value<QList<int>>().isEmpty());
    }

    // The row lookup answers from an index: it must follow every kind of
    // change, and answer as a search from the newest row would, here read
    // inside the model's own signals too.
    void lastRowFollowsEveryChange()
    {
        MessageListModel model(QStringLiteral("a"));
        // Compares lastRowOf with a plain search from the end for each id, including ids that are
        // absent at that moment, where both must give -1.
        const auto agrees = [&model] {
            for (const char* id : {"m1", "m2", "m3", "m4", "m9", "x"}) {
                qsizetype expected = -1;
                for (qsizetype i = model.messages().size() - 1; i >= 0 && expected < 0; --i) {
                    if (model.messages().at(i).id == id)
                        expected = i;
                }
                if (model.lastRowOf(id) != expected)
                    return false;
            }
            return true;
        };
        QStringList seenInSignals;
        // The slot runs directly inside the signal, while the model is still in the middle of its
        // change, so a lookup brought up to date only afterwards would record "0".
        connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] { seenInSignals << QString::number(agrees()); });
        connect(&model, &QAbstractItemModel::rowsRemoved, &model, [&] { seenInSignals << QString::number(agrees()); });

        model.setMessages({message("m1", 1), message("m2", 2), message("m3", 3)});
        QVERIFY(agrees());
        model.append(message("m4", 4));
        QVERIFY(agrees());
        model.setMessages({message("m0", 0), message("m1", 1), message("m3", 3), message("m4", 4)}); // merged
        QVERIFY(agrees());
        // m1 is now in rows 1 and 2, and the lookup must give the later one.
        model.setMessages({message("m4", 4), message("m1", 1), message("m1", 5)}); // reset, a repeated id
        QCOMPARE(model.lastRowOf("m1"), 2);
        QVERIFY(agrees());
        // The seqs 4, 1, 5 become 1, 4, 5, so m4 moves from row 0 to row 1 between the two copies
        // of m1.
        model.sortBySeq();
        QVERIFY(agrees());
        model.replaceAt(0, message("x", 9));
        QVERIFY(agrees());
        // The edit changes the id itself, so "x" must no longer be found and "m9" must be found in
        // row 0.
        model.editAt(model.lastRowOf("x"), [](Message& m) { m.id = QStringLiteral("m9"); },
                     MessageListModel::Edited::anything);
        QVERIFY(agrees());
        QVERIFY(model.removeAll("m1"));
        QVERIFY(agrees());
        model.unload();
        QCOMPARE(model.lastRowOf("m9"), -1);
        // Without this check the next one would also pass if no signal had come at all.
        QVERIFY(!seenInSignals.isEmpty());
        QVERIFY(!seenInSignals.contains("0"));
    }

    void appendSortRemoveUnload()
    {
        MessageListModel model(QStringLiteral("a"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessages({message("m1", 1), message("m3", 3)});
        model.append(message("m2", 2));
        // append puts m2 last although its seq is 2. The sort must then carry this index from row
        // 2 to row 1.
        QPersistentModelIndex m2(model.index(2));
        model.sortBySeq();
        QCOMPARE(ids(model), (QStringList{"m1", "m2", "m3"}));
        QCOMPARE(m2.row(), 1);

        model.append(message("m3", 3));
        QCOMPARE(model.lastRowOf("m3"), 3);
        // Both copies of m3 go, and the result tells whether anything was removed, so the unknown
        // m9 below gives false.
        QVERIFY(model.removeAll("m3"));
        QCOMPARE(ids(model), (QStringList{"m1", "m2"}));
        QVERIFY(!model.removeAll("m9"));

        model.unload();
        QVERIFY(!model.isLoaded());
        QCOMPARE(model.rowCount(), 0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestMessageListModel)
#include "tst_messagelistmodel.moc"
