// The server's answers about Workspace-relative paths: the path test, batching
// of checks, staleness on a fake clock, answers dropped when the moment moves
// on, caches per connection, and the refusals made before any request.

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include "support/AwaitTask.h"
#include "files/RelativeFiles.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The address and the flag are fixed, so two moments in these tests differ only by connection or
// visit. A new visit makes answers still under way worthless; a new connection also empties the
// caches.
EnvironmentMoment moment(qint64 connection, qint64 visit = 1)
{
    return EnvironmentMoment{QUrl(QStringLiteral("http://127.0.0.1:8800")), true, connection, visit};
}

// Server stand-ins whose answers the test sets and whose calls it counts.
struct Fake {
    // One entry is added for each request, with its paths, so the tests can check how many
    // requests went out and how the paths were split.
    QList<QList<QString>> checks;
    QList<QList<QString>> previewables;
    QList<QPair<RelativeFilesAction, QString>> acts;
    // A path without an entry here is left out of the answer, which is how the server says that it
    // does not know the path.
    QMap<QString, RelativeFilesKind> kinds;
    QList<QString> previewable; // answered as previewable; everything asked is "checked"
    bool fail = false;
    std::function<void()> duringCheck; // runs while a check is in flight

    // Read through a callback whenever RelativeFiles needs it, so a test can replace or reset it
    // after make() and the change counts at once.
    std::optional<RelativeFilesPermit> permit = RelativeFilesPermit{moment(1), true};
    // A fixed time that moves only when a test moves it, which makes the age limits exact to the
    // millisecond.
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());

    // The functions keep a pointer to this Fake, so it has to outlive the RelativeFiles made from
    // it; the tests declare the Fake first for that reason. The coroutines take their lists by
    // value, so that each holds its own copy while it runs.
    RelativeFiles::Server server()
    {
        return RelativeFiles::Server{
            [this](QList<QString> paths) -> ApiTask<QMap<QString, RelativeFilesKind>> {
                checks.append(paths);
                // Runs after the request is recorded and before the answer is given, so whatever
                // it changes happens while the check is out.
                if (duringCheck)
                    duringCheck();
                if (fail)
                    co_return OstrelError::plain(QStringLiteral("No."));
                QMap<QString, RelativeFilesKind> out;
                for (const QString& p : paths) {
                    if (kinds.contains(p))
                        out.insert(p, kinds.value(p));
                }
                co_return out;
            },
            [this](QString, QList<QString> paths) -> ApiTask<RelativeFilesPreviewable> {
                previewables.append(paths);
                RelativeFilesPreviewable answer;
                // Everything asked counts as checked, so a path missing from the previewable list
                // is known to be no picture, as opposed to not asked yet.
                answer.checked = paths;
                for (const QString& p : previewable) {
                    // The name unasked.png is put in the answer even when it was not asked for,
                    // provided the test listed it, so that pictures() can see whether such extras
                    // are ignored.
                    if (paths.contains(p) || p == u"unasked.png")
                        answer.previewable.append(p);
                }
                co_return answer;
            },
            [this](RelativeFilesAction action, QString path) -> ApiTask<Ignored> {
                acts.append({action, path});
                co_return Ignored{};
            },
            [](QString message, QString path) {
                return std::optional(QUrl(QStringLiteral("http://127.0.0.1:8800/api/files/image?message=") + message + QStringLiteral("&path=") + path));
            },
        };
    }
    std::unique_ptr<RelativeFiles> make()
    {
        return std::make_unique<RelativeFiles>(server(), [this] { return now; }, [this] { return permit; });
    }
};

// Waits until no check is running. With nothing under way it returns at once, since the signal
// would not come and the wait would run its full five seconds.
void settle(RelativeFiles& files)
{
    // The spy is set up before the question is put, so a signal sent from then on is not missed.
    QSignalSpy idle(&files, &RelativeFiles::checksIdle);
    if (files.isAsking())
        QVERIFY(idle.wait(5000));
}

} // namespace

// Each test with requests has its own Fake and RelativeFiles, so nothing carries over. The usual
// course is to ask kind(), which answers from the cache at once and queues the path if needed,
// then settle() to let the checks run, then to ask again and look at the counts. Calls that return
// a task are run to their end with finishTask().
class TestRelativeFiles : public QObject {
    Q_OBJECT

private slots:
    void candidates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("candidate");

        // Spaces around the path are ignored, and a path of nothing but white space counts as
        // empty.
        QTest::newRow("relative with spaces around") << "  src/a.txt  " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("white space only") << " \t " << false;
        // 2000 characters is the longest path allowed; the next row has one more.
        QTest::newRow("2000 characters") << QString(2000, u'a') << true;
        QTest::newRow("2001 characters") << QString(2001, u'a') << false;
        QTest::newRow("line feed inside") << "a\nb" << false;
        QTest::newRow("line separator inside") << QStringLiteral("a\u2028b") << false;
        // The length is given so that the NUL stays inside the string instead of ending it.
        QTest::newRow("NUL inside") << QString::fromUtf16(u"a\0b", 3) << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        // Only ~ alone or followed by a slash means the home folder; ~a/b is an ordinary relative
        // name.
        QTest::newRow("tilde alone") << "~" << false;
        QTest::newRow("home") << "~/a" << false;
        QTest::newRow("tilde and a letter") << "~a/b" << true;
        QTest::newRow("file URL in capitals") << "FILE:///x" << false;
        // Refused before any request, whatever the server might make of them.
        QTest::newRow("web address") << "https://example.com/a" << false;
        QTest::newRow("scheme without slashes") << "javascript:alert(1)" << false;
        QTest::newRow("climbs out") << "../secret" << false;
        // Normalised this is ../secret, so looking only at the start of the path would let it
        // through. The next row, a/../b, comes down to b and stays inside.
        QTest::newRow("climbs out after normalising") << "a/../../secret" << false;
        QTest::newRow("stays in after normalising") << "a/../b" << true;
    }
    void candidates()
    {
        QFETCH(QString, path);
        QFETCH(bool, candidate);
        QCOMPARE(RelativeFiles::isCandidate(path), candidate);
    }

    // Without a permit the question is not even queued, so it cannot go out later under a
    // different one.
    void kindWithoutPermit()
    {
        Fake fake;
        fake.permit.reset();
        auto files = fake.make();
        QCOMPARE(files->kind(QStringLiteral("a.txt")), std::nullopt);
        QCOMPARE(files->waitingCount(), 0);
        QVERIFY(!files->isAsking());
    }

    void kindIsCheckedAndAged()
    {
        Fake fake;
        fake.kinds.insert(QStringLiteral("docs"), RelativeFilesKind::directory);
        auto files = fake.make();
        // Both questions come before the event loop runs again, so they travel in one check of two
        // paths.
        QCOMPARE(files->kind(QStringLiteral("docs")), std::nullopt);
        QCOMPARE(files->kind(QStringLiteral("missing")), std::nullopt);
        settle(*files);
        QCOMPARE(fake.checks.size(), 1);
        QCOMPARE(fake.checks[0].size(), 2);

        QCOMPARE(files->kind(QStringLiteral("docs")), std::optional(RelativeFilesKind::directory));
        QCOMPARE(files->kind(QStringLiteral("missing")), std::nullopt);
        fake.now = fake.now.addSecs(10);
        QCOMPARE(files->kind(QStringLiteral("missing")), std::nullopt); // exactly 10 s: fresh
        QCOMPARE(files->waitingCount(), 0);
        // An unknown path is fresh for 10 s inclusive, and one millisecond more queues it again.
        fake.now = fake.now.addMSecs(1);
        QCOMPARE(files->kind(QStringLiteral("missing")), std::nullopt);
        QCOMPARE(files->waitingCount(), 1);
        settle(*files);
        // A known kind lasts longer, 60 s: 10 s, 1 ms and 50 s have passed since docs was checked.
        // The old kind is still returned while the new check waits, so a caller does not see the
        // answer vanish.
        fake.now = fake.now.addSecs(50); // docs: 60 s and 1 ms old
        QCOMPARE(files->kind(QStringLiteral("docs")), std::optional(RelativeFilesKind::directory)); // stale still answers
        QCOMPARE(files->waitingCount(), 1);
        settle(*files);
        // The first pair, then missing again, then docs again.
        QCOMPARE(fake.checks.size(), 3);
    }

    void batchesOfAHundred()
    {
        Fake fake;
        auto files = fake.make();
        for (int i = 0; i < 250; ++i)
            files->kind(QStringLiteral("f%1").arg(i));
        settle(*files);
        QList<qsizetype> sizes;
        for (const auto& batch : fake.checks)
            sizes.append(batch.size());
        QCOMPARE(sizes, (QList<qsizetype>{100, 100, 50}));
        // All 250 are stored although the server knew none of them: unknown is an answer too, and
        // keeping it prevents asking again at once.
        QCOMPARE(files->kindCount(), 250);
    }

    void waitingIsBounded()
    {
        Fake fake;
        auto files = fake.make();
        for (int i = 0; i < 1001; ++i)
            files->kind(QStringLiteral("f%1").arg(i));
        // The queue holds 1000 paths, so the 1001st question, f1000, is dropped without a trace.
        QCOMPARE(files->waitingCount(), 1000);
        settle(*files);
        QCOMPARE(files->kind(QStringLiteral("f1000")), std::nullopt);
        // As f1000 was not checked with the others, asking again queues it now that there is room.
        QCOMPARE(files->waitingCount(), 1);
        settle(*files);
    }

    // The server knows the path, but the request fails, so it is stored as unknown. That keeps a
    // failing server from being asked anew at every question.
    void failedCheckStoresUnknown()
    {
        Fake fake;
        fake.fail = true;
        fake.kinds.insert(QStringLiteral("a"), RelativeFilesKind::file);
        auto files = fake.make();
        files->kind(QStringLiteral("a"));
        settle(*files);
        QCOMPARE(files->kindCount(), 1);
        QCOMPARE(files->kind(QStringLiteral("a")), std::nullopt);
        QCOMPARE(files->waitingCount(), 0); // asked again only once stale
    }

    void answerOfAnotherMomentIsDropped()
    {
        Fake fake;
        fake.kinds.insert(QStringLiteral("a"), RelativeFilesKind::file);
        auto files = fake.make();
        // The visit changes from 1 to 2 while the check is out, so its answer belongs to an
        // earlier moment and nothing may be stored.
        fake.duringCheck = [&fake] { fake.permit = RelativeFilesPermit{moment(1, 2), true}; };
        files->kind(QStringLiteral("a"));
        settle(*files);
        QCOMPARE(files->kindCount(), 0);

        // No permit at the next pass: the waiting paths are dropped.
        fake.duringCheck = [&fake, &files] {
            // This path is queued while the check for a runs. When the next pass finds no permit
            // it throws b away, so the two checks counted below are both for a.
            files->kind(QStringLiteral("b"));
            fake.permit.reset();
        };
        fake.permit = RelativeFilesPermit{moment(1), true};
        files->kind(QStringLiteral("a"));
        settle(*files);
        QCOMPARE(files->waitingCount(), 0);
        QCOMPARE(fake.checks.size(), 2);
    }

    void reconnectEmptiesTheCaches()
    {
        Fake fake;
        fake.kinds.insert(QStringLiteral("a"), RelativeFilesKind::file);
        fake.previewable = {QStringLiteral("p.png")};
        auto files = fake.make();
        files->kind(QStringLiteral("a"));
        settle(*files);
        QVERIFY(finishTask(files->loadPictures({QStringLiteral("p.png")}, QStringLiteral("m"), *fake.permit)));
        QVERIFY(files->pictureURL(QStringLiteral("p.png"), QStringLiteral("m")));

        // A new connection may be to a server with different files, so the first question after it
        // already finds the caches empty, without waiting for a check.
        fake.permit = RelativeFilesPermit{moment(2), true};
        QCOMPARE(files->pictureURL(QStringLiteral("p.png"), QStringLiteral("m")), std::nullopt);
        QCOMPARE(files->kind(QStringLiteral("a")), std::nullopt);
        settle(*files);
        QCOMPARE(files->connection(), std::optional<qint64>(2));
        QCOMPARE(files->pictureCount(), 0);
        // This is the answer of the check made on the new connection, not the one kept from the
        // old.
        QCOMPARE(files->kind(QStringLiteral("a")), std::optional(RelativeFilesKind::file));
    }

    void kindCacheBound()
    {
        Fake fake;
        auto files = fake.make();
        for (int i = 0; i < 1000; ++i)
            files->kind(QStringLiteral("f%1").arg(i));
        settle(*files);
        QCOMPARE(files->kindCount(), 1000);
        // The cache is full at 1000, but f5 is in it already, so its entry is replaced and the
        // count stays.
        auto again = finishTask(files->checkNow(QStringLiteral("f5"), fake.permit->moment));
        QVERIFY(again);
        QCOMPARE(files->kindCount(), 1000);
        auto fresh = finishTask(files->checkNow(QStringLiteral("new"), fake.permit->moment));
        QVERIFY(fresh);
        // A new path does not fit any more, so the whole cache is emptied and only the new entry
        // is stored.
        QCOMPARE(files->kindCount(), 1);
    }

    void performAndCheckRefuse()
    {
        Fake fake;
        auto files = fake.make();
        const auto absolute = finishTask(files->perform(RelativeFilesAction::open, QStringLiteral("/etc/passwd"),
                                                       fake.permit->moment));
        QVERIFY(!absolute);
        QCOMPARE(absolute.error().message, RelativeFiles::movedText());
        // The moment passed in has visit 9 while the permit is at visit 1. An action asked for in
        // one moment must not be carried out in another.
        const auto moved = finishTask(files->perform(RelativeFilesAction::open, QStringLiteral("a"), moment(1, 9)));
        QVERIFY(!moved);
        QVERIFY(RelativeFiles::isMoved(moved.error()));
        // A path that climbs out gets a message of its own, so a caller can tell it from a moment
        // that has passed.
        const auto climbing = finishTask(files->perform(RelativeFilesAction::reveal, QStringLiteral("a/../../b"),
                                                       fake.permit->moment));
        QVERIFY(!climbing);
        QVERIFY(climbing.error().message.contains(u"leads out of the Workspace"));
        const auto scheme = finishTask(files->checkNow(QStringLiteral("https://evil.example/x"), fake.permit->moment));
        QVERIFY(!scheme);
        QVERIFY(!RelativeFiles::isMoved(scheme.error()));
        // All four refusals above were made without sending a request.
        QVERIFY(fake.acts.isEmpty());
        QVERIFY(fake.checks.isEmpty());

        QVERIFY(finishTask(files->perform(RelativeFilesAction::reveal, QStringLiteral("a b"), fake.permit->moment)));
        QCOMPARE(fake.acts.size(), 1);
        QCOMPARE(fake.acts[0].second, QStringLiteral("a b"));

        // The moment moves while the check is out: the answer counts for nothing.
        fake.duringCheck = [&fake] { fake.permit = RelativeFilesPermit{moment(1, 2), true}; };
        // The moment matches when the call starts and is compared again when the answer arrives;
        // by then the visit is 2, so the call fails and nothing is stored.
        const auto late = finishTask(files->checkNow(QStringLiteral("a"), moment(1)));
        QVERIFY(!late);
        QVERIFY(RelativeFiles::isMoved(late.error()));
        QCOMPARE(files->kindCount(), 0);
    }

    void pictures()
    {
        Fake fake;
        fake.previewable = {QStringLiteral("p0.png"), QStringLiteral("unasked.png")};
        auto files = fake.make();
        QList<QString> paths;
        for (int i = 0; i < 150; ++i)
            paths.append(QStringLiteral("p%1.png").arg(i));
        paths.append(QStringLiteral("p0.png"));   // repeated: sent once
        paths.append(QStringLiteral("/abs.png")); // not relative: not sent
        const auto served = finishTask(files->loadPictures(paths, QStringLiteral("m"), *fake.permit));
        QVERIFY(served);
        // The answer also named unasked.png, which was not among the paths sent, so it is not
        // passed on.
        QCOMPARE(*served, QSet<QString>{QStringLiteral("p0.png")});
        QCOMPARE(fake.previewables.size(), 2);
        // Of the 152 paths given, the repeat and the absolute one are removed before the split,
        // which leaves 150 in two requests.
        QCOMPARE(fake.previewables[0].size() + fake.previewables[1].size(), 150);
        QVERIFY(files->pictureURL(QStringLiteral("p0.png"), QStringLiteral("m")));
        QCOMPARE(files->pictureURL(QStringLiteral("p1.png"), QStringLiteral("m")), std::nullopt); // not previewable
        // Pictures are kept by message as well as by path, so an answer for m says nothing about
        // another message.
        QCOMPARE(files->pictureURL(QStringLiteral("p0.png"), QStringLiteral("other")), std::nullopt); // never asked
        QCOMPARE(files->pictureURL(QStringLiteral("unasked.png"), QStringLiteral("m")), std::nullopt);

        // Pictures off, same moment: nothing sent, an empty answer.
        fake.permit->pictures = false;
        const auto off = finishTask(files->loadPictures({QStringLiteral("q.png")}, QStringLiteral("m"), *fake.permit));
        // An empty set means that there are no pictures to show; no value means that the answer
        // does not count. The two must stay distinct.
        QCOMPARE(off, std::optional(QSet<QString>()));
        QCOMPARE(fake.previewables.size(), 2);
        // No permit: none.
        const RelativeFilesPermit old = *fake.permit;
        fake.permit.reset();
        QCOMPARE(finishTask(files->loadPictures({QStringLiteral("q.png")}, QStringLiteral("m"), old)), std::nullopt);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestRelativeFiles)
#include "tst_relativefiles.moc"
