// Where the Workspace folder lies on this computer: which addresses and
// answers are believed, and the reader that keeps an answer for one moment
// of its store.

#include <QJsonArray>
#include <QTest>

#include "environments/HostedFolderReader.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Written without a trailing slash, and that spelling matters: an answer's origin has to equal it,
// so kOrigin with a slash added does not match, while the address being checked may end in one.
const QString kOrigin = QStringLiteral("http://127.0.0.1:8800");

// The defaults make an answer that matches kOrigin, so a test changes just the part it is about.
// Pass std::nullopt for an answer that names no origin, which is not the same as leaving the
// argument out.
HostedFolder folderAt(const QString& path, std::optional<QString> origin = kOrigin,
                      const QString& instance = QStringLiteral("inst-1"))
{
    return HostedFolder{instance, std::move(origin), path, QStringLiteral("Studio Mac")};
}

// Carries the same instance, origin and computer name as folderAt's defaults, so the decoded reply
// compares equal to folderAt(path). Change both together, or the comparison in
// refreshKeepsTheAnswerForItsMoment fails.
QJsonObject folderJson(const QString& path)
{
    return {{QStringLiteral("instanceId"), QStringLiteral("inst-1")},
            {QStringLiteral("origin"), kOrigin},
            {QStringLiteral("folder"), path},
            {QStringLiteral("mac"), QStringLiteral("Studio Mac")}};
}

// Two moments count as the same for a kept answer when connection and visit agree: an answer kept
// at (1, 1) is not handed out at (2, 1) or (1, 3).
EnvironmentMoment readyMoment(qint64 connection = 1, qint64 visit = 1)
{
    return EnvironmentMoment{QUrl(kOrigin), true, connection, visit};
}

} // namespace

class TestHostedFolder : public QObject {
    Q_OBJECT

    // The reader under test, asking through a fake broker, with a moment the
    // test moves by hand.
    FakeBrokerLink m_broker;
    // The reader holds a callback to this and not a copy, so a test that assigns here changes what
    // an existing reader sees next, even in the middle of a lookup.
    EnvironmentMoment m_moment;
    QList<QUrl> m_shown;

    // Both callbacks capture this test object, so a reader must not outlive it. Each test makes
    // its own reader and so starts with no kept answer.
    std::unique_ptr<HostedFolderReader> makeReader()
    {
        auto reader = std::make_unique<HostedFolderReader>(HostedFolderReader::askThroughBroker(m_broker),
                                                           [this](const QUrl& url) { m_shown.append(url); });
        reader->setMoments([this] { return m_moment; });
        return reader;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. Tests change the
    // reply, the hold and the moment and do not put them back, so a new shared field needs its
    // reset here.
    void init()
    {
        m_broker.requests.clear();
        m_broker.hold = false;
        m_broker.reply = QJsonValue(folderJson(QStringLiteral("/Users/me/Ostrel/workspace")));
        m_moment = readyMoment();
        m_shown.clear();
    }

    void loopbackAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("plain") << "http://127.0.0.1:8800" << true;
        QTest::newRow("one trailing slash") << "http://127.0.0.1:8800/" << true;
        QTest::newRow("localhost") << "http://localhost:8800" << false;
        QTest::newRow("IPv6 loopback") << "http://[::1]:8800" << false;
        QTest::newRow("https") << "https://127.0.0.1:8800" << false;
        QTest::newRow("no port") << "http://127.0.0.1" << false;
        QTest::newRow("a path") << "http://127.0.0.1:8800/api" << false;
        QTest::newRow("a query") << "http://127.0.0.1:8800/?x=1" << false;
        QTest::newRow("user information") << "http://me@127.0.0.1:8800" << false;
    }

    void loopbackAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, loopback);
        QCOMPARE(HostedFolder::isLoopback(QUrl(address)), loopback);
    }

    // Each row changes one part of a matching answer or address. A match needs an instance, an
    // origin equal to the address, and an absolute path without a NUL or a .. step.
    void answersThatAreBelieved_data()
    {
        QTest::addColumn<HostedFolder>("folder");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("matches");
        QTest::newRow("absolute folder") << folderAt(QStringLiteral("/Users/me/ws")) << kOrigin << true;
        QTest::newRow("address with a trailing slash") << folderAt(QStringLiteral("/ws")) << kOrigin + u'/' << true;
        QTest::newRow("origin with a trailing slash") << folderAt(QStringLiteral("/ws"), kOrigin + u'/') << kOrigin << false;
        QTest::newRow("another port") << folderAt(QStringLiteral("/ws")) << "http://127.0.0.1:8801" << false;
        QTest::newRow("no origin") << folderAt(QStringLiteral("/ws"), std::nullopt) << kOrigin << false;
        QTest::newRow("empty instance") << folderAt(QStringLiteral("/ws"), kOrigin, QString()) << kOrigin << false;
        QTest::newRow("relative path") << folderAt(QStringLiteral("ws/Ostrel")) << kOrigin << false;
        QTest::newRow("a .. step") << folderAt(QStringLiteral("/Users/../etc")) << kOrigin << false;
        // The NUL is joined in as its own QChar, giving five characters: /ws, NUL, x. A C file
        // call would stop at the NUL and use /ws, a different folder from the one the whole string
        // names.
        QTest::newRow("a NUL") << folderAt(QStringLiteral("/ws") + QChar(u'\0') + QStringLiteral("x")) << kOrigin << false;
        // A step is refused when the whole piece between slashes is "..", not when it merely
        // begins that way, so a search for the two dots anywhere in the path would break this row.
        QTest::newRow("a piece starting with ..") << folderAt(QStringLiteral("/Users/..me/ws")) << kOrigin << true;
        QTest::newRow("a . piece and a double slash") << folderAt(QStringLiteral("/Users/./me//ws")) << kOrigin << true;
    }

    void answersThatAreBelieved()
    {
        QFETCH(HostedFolder, folder);
        QFETCH(QString, address);
        QFETCH(bool, matches);
        QCOMPARE(folder.matches(QUrl(address)), matches);
    }

    // The first object has no origin and still decodes, since that key is optional; matches()
    // turns such an answer down later. A missing mac fails, and so does a number for folder, which
    // is not converted to text.
    void decodingNeedsEveryRequiredKey()
    {
        QVERIFY(json::read<HostedFolder>(jsonValue(R"({"instanceId":"i","folder":"/w","mac":"M"})")));
        QVERIFY(!json::read<HostedFolder>(jsonValue(R"({"instanceId":"i","folder":"/w"})")));
        QVERIFY(!json::read<HostedFolder>(jsonValue(R"({"instanceId":"i","folder":7,"mac":"M"})")));
    }

    void refreshKeepsTheAnswerForItsMoment()
    {
        auto reader = makeReader();
        const HostedFolder expected = folderAt(QStringLiteral("/Users/me/Ostrel/workspace"));
        QCOMPARE(finishTask(reader->refreshNow()), expected);
        QCOMPARE(m_broker.requests, (QList<QJsonObject>{{{QStringLiteral("method"), QStringLiteral("admin")},
                                                         {QStringLiteral("op"), QStringLiteral("workspace.location")}}}));
        // From here to the offline case no lookup runs: the one kept answer is compared with
        // different moments, so each nullopt comes from the moment and not from the broker.
        QVERIFY(reader->hasAnswerFor(m_moment));

        // A reconnect, another visit, or a store that is not selected or not ready.
        QCOMPARE(reader->currentAnswer(readyMoment(2, 1)), std::nullopt);
        QCOMPARE(reader->currentAnswer(readyMoment(1, 3)), std::nullopt);
        EnvironmentMoment unselected = m_moment;
        unselected.visit.reset();
        QCOMPARE(reader->currentAnswer(unselected), std::nullopt);
        EnvironmentMoment offline = m_moment;
        offline.ready = false;
        QCOMPARE(reader->currentAnswer(offline), std::nullopt);

        // A failed lookup clears what was kept.
        m_broker.reply = QStringLiteral("Ostrel’s server on this computer did not answer.");
        QCOMPARE(finishTask(reader->refreshNow()), std::nullopt);
        QVERIFY(!reader->answer());
    }

    void addressesThatAreNeverAsked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("localhost") << "http://localhost:8800";
        QTest::newRow("https") << "https://127.0.0.1:8800";
        QTest::newRow("no port") << "http://127.0.0.1";
        QTest::newRow("a path") << "http://127.0.0.1:8800/app";
    }

    // The first lookup runs at the good address so that there is an answer to lose. The second
    // must clear it without asking, which is why the request count stays at 1.
    void addressesThatAreNeverAsked()
    {
        QFETCH(QString, address);
        auto reader = makeReader();
        finishTask(reader->refreshNow());
        QVERIFY(reader->answer());
        m_moment.url = QUrl(address);
        QCOMPARE(finishTask(reader->refreshNow()), std::nullopt);
        QCOMPARE(m_broker.requests.size(), 1);
        QVERIFY(!reader->answer());
    }

    // Without an origin the reply decodes but does not match. answer() still returns what was
    // kept, while refreshNow() and hasAnswerFor() apply the match, so callers that act on the
    // folder need the checked ones.
    void answerThatDoesNotMatchIsKeptButNotHandedOut()
    {
        auto reader = makeReader();
        QJsonObject other = folderJson(QStringLiteral("/ws"));
        other.remove(QStringLiteral("origin"));
        m_broker.reply = QJsonValue(other);
        QCOMPARE(finishTask(reader->refreshNow()), std::nullopt);
        QVERIFY(reader->answer());
        QVERIFY(!reader->hasAnswerFor(m_moment));
    }

    void lookupOvertakenByAReconnectIsDropped()
    {
        auto reader = makeReader();
        finishTask(reader->refreshNow());
        const auto kept = reader->answer();
        m_broker.hold = true;
        m_broker.reply = QJsonValue(folderJson(QStringLiteral("/elsewhere")));
        bool done = false;
        // Starts as a filled value because std::nullopt is the expected result; an empty start
        // would pass even if the assignment never ran.
        std::optional<HostedFolder> result = folderAt(QStringLiteral("/not set"));
        // The coroutine reaches its captures through this lambda object, so the lambda has to stay
        // a named local that lives until the task is done.
        auto run = [&]() -> QCoro::Task<> {
            result = co_await reader->refreshNow();
            done = true;
        };
        // A QCoro task runs at once up to its first suspension, so the lookup begins under
        // connection 1. The next line moves to connection 2 before the reply is released; swapped,
        // the lookup would belong to the new connection and nothing would be overtaken.
        auto task = run();
        m_moment.connection = 2;
        m_broker.release();
        QTRY_VERIFY(done);
        QCOMPARE(result, std::nullopt);
        QCOMPARE(reader->answer(), kept);
    }

    // reveal() returns nullopt when it opened the folder and a sentence when it did not. It asks
    // the broker again first, which is how it notices the changed reply below without a
    // refreshNow() from the test, and it keeps the newer answer.
    void revealOpensOnlyTheFolderStillNamed()
    {
        auto reader = makeReader();
        const HostedFolder shown = *finishTask(reader->refreshNow());
        QCOMPARE(finishTask(reader->reveal(shown, m_moment)), std::nullopt);
        QCOMPARE(m_shown, QList<QUrl>{QUrl::fromLocalFile(shown.folder)});

        // The server moved its folder since it was shown.
        m_broker.reply = QJsonValue(folderJson(QStringLiteral("/Volumes/New/workspace")));
        QCOMPARE(finishTask(reader->reveal(shown, m_moment)), HostedFolderReader::unsureText());
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(reader->currentAnswer(m_moment)->folder, QStringLiteral("/Volumes/New/workspace"));

        // Shown for a moment that has passed.
        const HostedFolder now = *reader->currentAnswer(m_moment);
        // The folder is current, but the moment passed in has visit 5 while the store is at visit
        // 1, so nothing more is opened.
        QCOMPARE(finishTask(reader->reveal(now, readyMoment(1, 5))), HostedFolderReader::unsureText());
        QCOMPARE(m_shown.size(), 1);
    }

    void readerWithoutALookupFindsNothing()
    {
        HostedFolderReader reader({}, {});
        reader.setMoments([this] { return m_moment; });
        QCOMPARE(finishTask(reader.refreshNow()), std::nullopt);
        QVERIFY(m_broker.requests.isEmpty());
    }
};

// The classes with Q_OBJECT are defined in this .cpp, so moc's output has to be included after
// them, at the end.
OSTREL_TEST_GUILESS_MAIN(TestHostedFolder)
#include "tst_hostedfolder.moc"
