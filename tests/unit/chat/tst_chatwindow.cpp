// The chat list's window over a thread: which rows it shows as the thread
// grows at either end, changes or loses rows, and as its start moves.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "chat/ChatWindowModel.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

Message message(qint64 seq)
{
    Message m;
    m.id = QStringLiteral("m%1").arg(seq);
    m.seq = seq;
    m.text = QStringLiteral("text %1").arg(seq);
    return m;
}

// Messages with seqs first … last.
QList<Message> messages(qint64 first, qint64 last)
{
    QList<Message> out;
    for (qint64 s = first; s <= last; ++s)
        out.append(message(s));
    return out;
}

QStringList shownIds(const ChatWindowModel& window)
{
    QStringList ids;
    for (int row = 0; row < window.rowCount(); ++row)
        ids.append(window.data(window.index(row), MessageListModel::IdRole).toString());
    return ids;
}

} // namespace

class TestChatWindow : public QObject {
    Q_OBJECT

private slots:
    void followsTheThread()
    {
        MessageListModel thread(QStringLiteral("a1"));
        thread.setMessages(messages(1, 200));
        ChatWindowModel window;
        QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.setThread(&thread);
        QCOMPARE(window.rowCount(), 60);
        QCOMPARE(window.start(), 140);
        QCOMPARE(shownIds(window).first(), QStringLiteral("m141"));

        // A new message at the end: still the newest 60.
        thread.append(message(201));
        QCOMPARE(window.rowCount(), 60);
        QCOMPARE(shownIds(window).first(), QStringLiteral("m142"));
        QCOMPARE(shownIds(window).last(), QStringLiteral("m201"));

        // A streamed change of the last message is one changed row of the window.
        QSignalSpy changed(&window, &QAbstractItemModel::dataChanged);
        thread.editAt(thread.count() - 1, [](Message& m) { m.text += "!"; }, MessageListModel::Edited::text);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 59);

        // Widening to a seq shows from that message; narrowing hides again.
        window.setFrom(91);
        QCOMPARE(window.rowCount(), 111);
        QCOMPARE(shownIds(window).first(), QStringLiteral("m91"));
        window.setFrom(std::nullopt);
        QCOMPARE(window.rowCount(), 60);

        // A message removed inside the window, and one before it.
        thread.removeAll(QStringLiteral("m150"));
        QCOMPARE(window.rowCount(), 60);
        QVERIFY(!shownIds(window).contains(QStringLiteral("m150")));
        thread.removeAll(QStringLiteral("m5"));
        QCOMPARE(window.rowCount(), 60);
        QCOMPARE(shownIds(window).last(), QStringLiteral("m201"));
    }

    // A page put in front of the thread moves no shown row: with the start
    // frozen at a seq the same rows stay, and with every message shown the
    // page appears above them.
    void earlierPages()
    {
        MessageListModel thread(QStringLiteral("a1"));
        thread.setMessages(messages(141, 200));
        ChatWindowModel window;
        QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.setThread(&thread);
        QCOMPARE(window.rowCount(), 60);

        window.setFrom(141);
        thread.setMessages(messages(91, 200));
        QCOMPARE(shownIds(window).first(), QStringLiteral("m141"));
        QCOMPARE(window.rowCount(), 60);

        window.setFrom(0);
        QCOMPARE(window.rowCount(), 110);
        thread.setMessages(messages(1, 200));
        QCOMPARE(window.rowCount(), 200);
        QCOMPARE(window.rowOf(QStringLiteral("m141")), 140);
        QCOMPARE(window.rowOf(QStringLiteral("nope")), -1);
    }

    void emptyAndUnloaded()
    {
        MessageListModel thread(QStringLiteral("a1"));
        ChatWindowModel window;
        QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.setThread(&thread);
        QCOMPARE(window.rowCount(), 0);
        thread.setMessages(messages(1, 3));
        QCOMPARE(window.rowCount(), 3);
        thread.unload();
        QCOMPARE(window.rowCount(), 0);
        window.setThread(nullptr);
        QCOMPARE(window.rowCount(), 0);
    }

    // Paced, any number of deltas before the next frame reach the view as one
    // change of the row, with the last text; a delta is its text role alone
    // unless the row's view reads the text from the whole record.
    void pacedDeltasAreOneChangePerFrame()
    {
        MessageListModel thread(QStringLiteral("a1"));
        thread.setMessages(messages(1, 3));
        ChatWindowModel window;
        QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.setThread(&thread);
        window.setPaced(true);
        QSignalSpy changed(&window, &QAbstractItemModel::dataChanged);
        const auto appendText = [&thread](qsizetype row, const QString& text) {
            thread.editAt(row, [&text](Message& m) { m.text += text; }, MessageListModel::Edited::text);
        };

        for (int i = 0; i < 500; ++i)
            appendText(2, QStringLiteral(" t%1").arg(i));
        QCOMPARE(changed.size(), 0);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 2);
        QCOMPARE(changed[0][2].value<QList<int>>(), (QList<int>{Qt::DisplayRole, MessageListModel::TextRole}));
        QVERIFY(window.data(window.index(2), MessageListModel::TextRole).toString().endsWith(u" t499"));

        // Two rows and another kind of change within one frame: each row
        // once, with every role it changed.
        changed.clear();
        appendText(2, QStringLiteral(" more"));
        thread.editAt(1, [](Message& m) { m.activity.append(Activity{}); }, MessageListModel::Edited::activity);
        appendText(1, QStringLiteral(" more"));
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(changed[0][2].value<QList<int>>(), (QList<int>{Qt::DisplayRole, MessageListModel::TextRole}));
        const auto roles = changed[1][2].value<QList<int>>();
        QVERIFY(roles.contains(MessageListModel::ActivityRole) && roles.contains(MessageListModel::TextRole)
                && roles.contains(MessageListModel::MessageRecordRole));

        // A reply with parts reads its text from the record.
        thread.editAt(2, [](Message& m) { m.parts.append(PlacedPart{}); }, MessageListModel::Edited::parts);
        QTRY_COMPARE(changed.size(), 3);
        appendText(2, QStringLiteral("!"));
        QTRY_COMPARE(changed.size(), 4);
        QVERIFY(changed[3][2].value<QList<int>>().contains(MessageListModel::MessageRecordRole));

        // A held change is passed on before rows move.
        appendText(0, QStringLiteral("!"));
        thread.append(message(4));
        QCOMPARE(changed.size(), 5);
        QCOMPARE(changed[4][0].value<QModelIndex>().row(), 0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
