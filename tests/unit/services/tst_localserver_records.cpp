// The local server manager's pure parts: the server's state answer, the kept
// start records, the log tail and the still-stopping sentence.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "services/LocalServer.h"
#include "support/FakeEnvironmentServices.h"
#include "support/TestMain.h"

using namespace ostrel;
using Running = std::optional<LocalServerRunning>;

// Feeds small hand-made inputs to the local server's parsing and text functions and compares the
// results with exact values. Qt Test runs each slot ending in _data first, then the slot of the
// same name once for each row, so a case is changed in the table and not in the body. The log rows
// share one temporary folder and rewrite the same file. The last slot has no table: it walks one
// fake server through a chain of states, so the order of its steps counts.
class TestLocalServerRecords : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void stateAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Running>("running");
        QTest::newRow("all three")
            << QByteArray(R"({"build":"b7","service":true,"agents":[{"busy":false},{"busy":true}],"x":1})")
            << Running(LocalServerRunning{"b7", true, true});
        QTest::newRow("no agents busy") << QByteArray(R"({"agents":[]})") << Running(LocalServerRunning{{}, {}, false});
        // One agent that does not say whether it is busy leaves the answer unknown, even beside an
        // agent that is busy. An empty agent list, as in the row above, gives a definite false.
        QTest::newRow("an agent without busy")
            << QByteArray(R"({"build":"b7","service":false,"agents":[{"busy":true},{}]})")
            << Running(LocalServerRunning{"b7", false, {}});
        // Fields of the wrong type are left empty one by one, and the object still counts as an
        // answer. Below, a body that is not a JSON object gives no answer at all.
        QTest::newRow("service as text") << QByteArray(R"({"service":"yes","build":3})") << Running(LocalServerRunning{});
        QTest::newRow("an array") << QByteArray("[]") << Running();
        QTest::newRow("not JSON") << QByteArray("<html>") << Running();
    }
    void stateAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(Running, running);
        QCOMPARE(LocalServerRunning::fromJson(body), running);
    }

    void leavingPids_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QList<LocalServerPid>>("pids");
        QTest::newRow("missing") << QJsonValue() << QList<LocalServerPid>{};
        // Arrays of the wrong shape are dropped singly: pid 13 goes for its start of -1, pid 14
        // for its third number, and pid 12 stays.
        QTest::newRow("valid, negative start, three numbers")
            << QJsonValue(QJsonArray{QJsonArray{12, qint64(1700000000000000)}, QJsonArray{13, -1}, QJsonArray{14, 1, 2}})
            << QList<LocalServerPid>{{12, 1700000000000000}};
        // An element that is not an array voids the whole list, including the good pair 12, 5
        // before it.
        QTest::newRow("an element is text") << QJsonValue(QJsonArray{QJsonArray{12, 5}, "13"})
                                            << QList<LocalServerPid>{};
        // 1 << 33 is 8589934592, too large for a 32-bit pid, so that pair goes. The negative pid
        // -7 fits and is kept as it is.
        QTest::newRow("pid out of range")
            << QJsonValue(QJsonArray{QJsonArray{qint64(1) << 33, 5}, QJsonArray{-7, 5}})
            << QList<LocalServerPid>{{-7, 5}};
        QTest::newRow("a fraction") << QJsonValue(QJsonArray{QJsonArray{12.5, 5}}) << QList<LocalServerPid>{};
    }
    void leavingPids()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QList<LocalServerPid>, pids);
        QCOMPARE(LocalServerSystem::readLeavingPids(stored), pids);
        if (!pids.isEmpty())
            QCOMPARE(LocalServerSystem::readLeavingPids(LocalServerSystem::writeLeavingPids(pids)), pids);
    }

    void logTail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("tail");
        // Empty lines do not count towards the limit, even between texts: with 2 lines asked for,
        // the gap between b and c vanishes.
        QTest::newRow("short log, trailing empty lines") << QByteArray("a\nb\n\nc\n\n\n") << 2 << "b\nc";
        QTest::newRow("only line ends") << QByteArray("\n\n\n") << 6 << QString();
        QTest::newRow("empty") << QByteArray() << 6 << QString();
        // The last 4,000 bytes start inside "é" (two bytes): its second byte
        // is dropped, the rest reads.
        QTest::newRow("window inside a character")
            << (QByteArray("x") + QByteArray("é") + QByteArray(3994, 'a') + "\nend\n") << 1 << "end";
        // 4 + 3992 + 5 bytes make 4001, so the window starts at the second byte of the character.
        // Its three remaining bytes are dropped and both lines come back whole.
        QTest::newRow("window inside a four-byte character")
            << (QByteArray("😀") + QByteArray(3992, 'b') + "\nlast") << 2 << (QString(3992, u'b') + "\nlast");
        // Bytes that are not UTF-8 past the start of the window empty the whole tail, so "ok" is
        // lost too.
        QTest::newRow("invalid bytes inside") << QByteArray("ok\n\xff\xfe\n") << 6 << QString();
    }
    void logTail()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, lines);
        QFETCH(QString, tail);
        const QString path = m_folder.filePath(QStringLiteral("server.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing writes out what QFile still buffers; tailOf opens the path on its own and would
        // otherwise miss it.
        file.close();
        // An absent tail and an empty one compare as equal here. The next check is stricter: a
        // missing file has to give no value.
        QCOMPARE(LocalServer::tailOf(path, lines).value_or(QString()), tail);
        QCOMPARE(LocalServer::tailOf(m_folder.filePath(QStringLiteral("none.log")), lines), std::nullopt);
    }

    void stillStoppingSentence()
    {
        test::FakeLocalServer server;
        QSignalSpy changed(&server, &LocalServerControl::changed);
        // The sentences have a rank: the old-server text is the default, a blocked port replaces
        // it, and a possible force stop replaces the port text although the port flag is still
        // set.
        QCOMPARE(server.describeStillStopping(), LocalServerControl::oldServerText);
        server.setOnlyPort(true);
        QCOMPARE(server.describeStillStopping(), LocalServerControl::portText);
        server.setCanForceStop(true);
        QCOMPARE(server.describeStillStopping(), LocalServerControl::forceStopText);
        server.setCanForceStop(true); // equal: nobody hears of it
        // One signal came from setOnlyPort and one from the first setCanForceStop. The count is
        // taken before setRecovering, so that call has no part in it.
        QCOMPARE(changed.count(), 2);
        QVERIFY(!server.isBusy());
        server.setRecovering(true);
        QVERIFY(server.isBusy());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestLocalServerRecords)
#include "tst_localserver_records.moc"
