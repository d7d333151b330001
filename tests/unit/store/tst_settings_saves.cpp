// The settings save queue: one save at a time, waiting changes in order, the
// check after a reconnect with its pauses, and the end of the queue. Requests
// and reads are fakes the test answers by hand; time is a fake scheduler.

#include <QCoreApplication>
#include <QTest>

#include "store/SettingsSaves.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace std::chrono_literals;
using Field = SettingsField::Kind;

namespace {

// Requests and reads waiting for the test to answer them.
struct Pending {
    QString label;
    SettingsSaves::Done done;
};

struct QueueRig {
    test::FakeScheduler scheduler;
    QList<Pending> requests; // by label, oldest first
    QList<SettingsSaves::Done> reads;
    int abandoned = 0;
    bool abandonEndsNow = false; // an abandoned request ends inside the abandon call
    ServerSettings shown;
    SettingsSaving saving;
    SettingsProblems problems;
    int shows = 0;
    std::unique_ptr<SettingsSaves> queue;

    QueueRig()
    {
        SettingsSaves::Context context;
        context.scheduler = &scheduler;
        context.fetch = [this](SettingsSaves::Done done) -> SettingsSaves::Abandon {
            reads.append(std::move(done));
            return {};
        };
        context.show = [this](const ServerSettings& value, const SettingsSaving& s, const SettingsProblems& p) {
            shown = value;
            saving = s;
            problems = p;
            ++shows;
        };
        queue = std::make_unique<SettingsSaves>(std::move(context));
    }

    SettingsSaves::Send send(const QString& label)
    {
        return [this, label](SettingsSaves::Done done) -> SettingsSaves::Abandon {
            requests.append({label, done});
            return [this, done] {
                ++abandoned;
                if (abandonEndsNow)
                    done(SettingsFailure::request(QStringLiteral("cancelled")));
            };
        };
    }

    QStringList sent() const
    {
        QStringList out;
        for (const Pending& p : requests)
            out.append(p.label);
        return out;
    }

    // Lets outcomes handed over reach the queue.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    void answer(int index, const ServerSettings& value)
    {
        requests[index].done(value);
        settle();
    }
    void fail(int index, const QString& text)
    {
        requests[index].done(SettingsFailure::request(text));
        settle();
    }
    void read(int index, const SettingsOutcome& outcome)
    {
        reads[index](outcome);
        settle();
    }

    std::shared_ptr<SettingsSave> saveTheme(ThemeName theme, const QString& label = QStringLiteral("theme"))
    {
        auto result = queue->save(
            SettingsField::of(Field::theme), [theme](ServerSettings& s) { s.theme = theme; }, {}, send(label));
        return result ? result.value() : nullptr;
    }
    void paneWhenFree(BackgroundPane pane, qint64 blur, const QString& label)
    {
        queue->saveWhenFree(
            SettingsField::forPane(pane),
            [pane, blur](ServerSettings& s) {
                (pane == BackgroundPane::chat ? s.panes.chat : s.panes.agents).blur = blur;
            },
            send(label));
    }
};

ServerSettings withTheme(ThemeName theme)
{
    ServerSettings s;
    s.theme = theme;
    return s;
}

QString problem(const QueueRig& rig, SettingsField field)
{
    return rig.problems.value(field);
}

const SettingsField kTheme = SettingsField::of(Field::theme);
const SettingsField kWrap = SettingsField::of(Field::wrapCode);

} // namespace

class TestSettingsSaves : public QObject {
    Q_OBJECT

private slots:
    void secondSaveIsRefusedAndFirstGoesOn()
    {
        QueueRig rig;
        auto first = rig.saveTheme(ThemeName::ocean);
        QVERIFY(first);
        QCOMPARE(rig.shown.theme, ThemeName::ocean); // shown while the request is out
        QCOMPARE(rig.saving, SettingsSaving::savingField(kTheme));

        auto refused = rig.queue->save(kWrap, {}, {}, rig.send(QStringLiteral("wrap")));
        QVERIFY(!refused);
        QCOMPARE(refused.error().kind, SettingsFailure::Kind::saveRefused);
        QCOMPARE(problem(rig, kWrap),
                 QStringLiteral("Another change is still being saved, so this one was not. Try again when it is "
                                "done."));
        QCOMPARE(rig.sent(), QStringList{QStringLiteral("theme")});

        rig.answer(0, withTheme(ThemeName::ocean));
        QVERIFY(first->isResolved() && first->result()->ok());
        QCOMPARE(rig.saving, SettingsSaving());
        QVERIFY(rig.problems.contains(kWrap)); // a problem stays until its field saves again
    }

    void failedSaveFallsBackAndVerifyRejects_data()
    {
        QTest::addColumn<bool>("requestFails");
        QTest::addColumn<QString>("problem");
        QTest::newRow("request fails") << true << QStringLiteral("The server said no.");
        QTest::newRow("answer rejected") << false << QStringLiteral("Not what was asked.");
    }
    void failedSaveFallsBackAndVerifyRejects()
    {
        QFETCH(bool, requestFails);
        QFETCH(QString, problem);
        QueueRig rig;
        auto verify = [](const ServerSettings& answer) -> std::optional<QString> {
            if (answer.theme != ThemeName::plum)
                return QStringLiteral("Not what was asked.");
            return std::nullopt;
        };
        auto save = rig.queue->save(
            kTheme, [](ServerSettings& s) { s.theme = ThemeName::plum; }, verify, rig.send(QStringLiteral("t")));
        QVERIFY(save);
        if (requestFails)
            rig.fail(0, problem);
        else
            rig.answer(0, withTheme(ThemeName::forest));

        const auto outcome = *save.value()->result();
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error().text, problem);
        QCOMPARE(outcome.error().kind,
                 requestFails ? SettingsFailure::Kind::request : SettingsFailure::Kind::settings);
        QCOMPARE(rig.problems.value(kTheme), problem);
        QCOMPARE(rig.shown.theme, requestFails ? ThemeName::mono : ThemeName::forest);
        QCOMPARE(rig.saving, SettingsSaving());
    }

    void waitingChangesKeepTheNewestInOrder()
    {
        QueueRig rig;
        rig.saveTheme(ThemeName::ember);
        // Three changes of one pane: one waits, carrying the third.
        rig.paneWhenFree(BackgroundPane::agents, 1, QStringLiteral("agents1"));
        rig.paneWhenFree(BackgroundPane::agents, 2, QStringLiteral("agents2"));
        rig.paneWhenFree(BackgroundPane::agents, 3, QStringLiteral("agents3"));
        QCOMPARE(rig.shown.panes.agents.blur, 3);
        // A, B, A: the second A goes to the back.
        rig.paneWhenFree(BackgroundPane::chat, 7, QStringLiteral("chat"));
        rig.paneWhenFree(BackgroundPane::agents, 4, QStringLiteral("agents4"));
        QCOMPARE(rig.shown.panes.agents.blur, 4);

        rig.answer(0, withTheme(ThemeName::ember));
        QCOMPARE(rig.sent(), (QStringList{u"theme"_qs, u"chat"_qs}));
        QCOMPARE(rig.saving, SettingsSaving::savingField(SettingsField::forPane(BackgroundPane::chat)));
        QCOMPARE(rig.shown.panes.chat.blur, 7); // the draft lives on as the running change
        QCOMPARE(rig.shown.panes.agents.blur, 4);

        ServerSettings chat = withTheme(ThemeName::ember);
        chat.panes.chat.blur = 7;
        rig.answer(1, chat);
        QCOMPARE(rig.sent(), (QStringList{u"theme"_qs, u"chat"_qs, u"agents4"_qs}));
        QCOMPARE(rig.shown.panes.agents.blur, 4);
    }

    void reconnectDuringSaveChecksUntilAFreshRead()
    {
        QueueRig rig;
        auto save = rig.saveTheme(ThemeName::ocean);
        rig.paneWhenFree(BackgroundPane::chat, 5, QStringLiteral("chat"));
        const qint64 oldSnapshot = rig.queue->beginRead(); // a snapshot asked before the cut-off ends

        rig.queue->handleReconnect();
        QCOMPARE(rig.saving.kind, SettingsSaving::Kind::checking);
        QCOMPARE(save->result()->error().kind, SettingsFailure::Kind::saveUnknown);
        QCOMPARE(problem(rig, kTheme), SettingsFailure::saveUnknown().text);
        QCOMPARE(rig.shown.theme, ThemeName::mono); // the cut-off change is no longer shown
        QCOMPARE(rig.shown.panes.chat.blur, 5);     // drafts stay
        QCOMPARE(rig.abandoned, 1);
        QVERIFY(rig.reads.isEmpty()); // no re-read while the cut-off request runs

        // A save during the check is refused.
        QCOMPARE(rig.queue->save(kWrap, {}, {}, rig.send(QStringLiteral("refused"))).error(),
                 SettingsFailure::saveRefused());

        // The late answer is ignored; its end starts the re-read at once.
        rig.answer(0, withTheme(ThemeName::ocean));
        QCOMPARE(rig.shown.theme, ThemeName::mono);
        QCOMPARE(rig.reads.size(), 1);

        // The older snapshot arrives: shown, but the check goes on.
        rig.queue->receive(withTheme(ThemeName::forest), oldSnapshot);
        QCOMPARE(rig.shown.theme, ThemeName::forest);
        QCOMPARE(rig.saving.kind, SettingsSaving::Kind::checking);

        // The fresh read ends the check and the waiting change starts.
        rig.read(0, withTheme(ThemeName::ocean));
        QCOMPARE(rig.shown.theme, ThemeName::ocean);
        QCOMPARE(rig.sent(), (QStringList{u"theme"_qs, u"chat"_qs}));
        QCOMPARE(rig.saving, SettingsSaving::savingField(SettingsField::forPane(BackgroundPane::chat)));
        QCOMPARE(problem(rig, kTheme), SettingsFailure::saveUnknown().text); // a read does not clear it
    }

    void readsAtOrBelowTheNewestAreIgnored()
    {
        QueueRig rig;
        const qint64 before = rig.queue->beginRead();
        rig.saveTheme(ThemeName::ocean);
        rig.answer(0, withTheme(ThemeName::ocean));
        rig.queue->receive(withTheme(ThemeName::plum), before); // started before the answer came
        QCOMPARE(rig.shown.theme, ThemeName::ocean);
        // An event is always taken.
        rig.queue->receive(withTheme(ThemeName::ember), std::nullopt);
        QCOMPARE(rig.shown.theme, ThemeName::ember);
        const qint64 next = rig.queue->beginRead();
        rig.queue->receive(withTheme(ThemeName::forest), next);
        QCOMPARE(rig.shown.theme, ThemeName::forest);
        rig.queue->receive(withTheme(ThemeName::plum), next);
        QCOMPARE(rig.shown.theme, ThemeName::forest);
    }

    void failedReadsPauseLongerAndRetryStartsAtOnce()
    {
        QueueRig rig;
        rig.saveTheme(ThemeName::ocean);
        rig.queue->handleReconnect();
        rig.answer(0, withTheme(ThemeName::ocean));
        const QList<std::chrono::milliseconds> expected{1s, 2s, 4s, 8s, 16s, 30s, 30s};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(rig.reads.size(), i + 1);
            rig.read(i, SettingsFailure::request(QStringLiteral("offline")));
            QCOMPARE(rig.saving.kind, SettingsSaving::Kind::couldNotCheck);
            QCOMPARE(rig.scheduler.requested().value(i), expected[i]);
            rig.scheduler.advance(expected[i] - 1ms);
            QCOMPARE(rig.reads.size(), i + 1);
            rig.scheduler.advance(1ms);
        }
        // A second reconnect during the check changes nothing but the generation.
        const qint64 generation = rig.queue->generation();
        rig.queue->handleReconnect();
        QCOMPARE(rig.queue->generation(), generation + 1);
        QCOMPARE(rig.reads.size(), expected.size() + 1);

        // Retry while a pause runs: the read starts now, the pause is dropped
        // and the count of failures is kept.
        rig.read(int(expected.size()), SettingsFailure::request(QStringLiteral("offline")));
        rig.queue->retryCheck();
        QCOMPARE(rig.reads.size(), expected.size() + 2);
        rig.scheduler.advance(30s);
        QCOMPARE(rig.reads.size(), expected.size() + 2); // the dropped pause starts nothing
        rig.read(int(expected.size()) + 1, withTheme(ThemeName::ocean));
        QCOMPARE(rig.saving, SettingsSaving());
        QCOMPARE(rig.queue->failedChecks(), 0);
    }

    void storeGoneEndsTheReads()
    {
        QueueRig rig;
        rig.saveTheme(ThemeName::ocean);
        rig.queue->handleReconnect();
        rig.answer(0, withTheme(ThemeName::ocean));
        rig.read(0, SettingsFailure::storeGone());
        QCOMPARE(rig.scheduler.pending(), 0);
        QCOMPARE(rig.saving.kind, SettingsSaving::Kind::checking);
    }

    // Mended: a request that ended before the reconnect (its outcome still on
    // its way) leaves no cut-off request to start the re-check.
    void reconnectAfterTheRequestEndedChecksAtOnce()
    {
        QueueRig rig;
        rig.saveTheme(ThemeName::ocean);
        rig.requests[0].done(withTheme(ThemeName::ocean)); // not yet delivered
        rig.queue->handleReconnect();
        QCOMPARE(rig.reads.size(), 1);
        QueueRig::settle(); // the stale answer is dropped
        QCOMPARE(rig.shown.theme, ThemeName::mono);
        rig.read(0, withTheme(ThemeName::ocean));
        QCOMPARE(rig.saving, SettingsSaving());
    }

    // Mended: abandoning a request whose end comes inside the abandon call
    // does not re-enter the queue in the middle of the reconnect.
    void abandonThatEndsAtOnceDoesNotReenter()
    {
        QueueRig rig;
        rig.abandonEndsNow = true;
        auto save = rig.saveTheme(ThemeName::ocean);
        rig.queue->handleReconnect();
        QCOMPARE(rig.abandoned, 1);
        QVERIFY(rig.reads.isEmpty());
        QCOMPARE(save->result()->error().kind, SettingsFailure::Kind::saveUnknown);
        QCOMPARE(problem(rig, kTheme), SettingsFailure::saveUnknown().text);
        QueueRig::settle();
        QCOMPARE(rig.reads.size(), 1); // the cut-off request's end starts the check
        QCOMPARE(problem(rig, kTheme), SettingsFailure::saveUnknown().text);
        rig.read(0, withTheme(ThemeName::forest));
        QCOMPARE(rig.saving, SettingsSaving());
    }

    void closeEndsEverything()
    {
        QueueRig rig;
        std::optional<SettingsOutcome> heard;
        auto save = rig.saveTheme(ThemeName::ocean);
        save->whenDone([&](const SettingsOutcome& outcome) { heard = outcome; });
        rig.paneWhenFree(BackgroundPane::chat, 5, QStringLiteral("chat"));
        const int shows = rig.shows;
        rig.queue->close();
        QCOMPARE(heard->error().kind, SettingsFailure::Kind::saveUnknown);
        QCOMPARE(rig.shows, shows); // nothing shown on close

        rig.answer(0, withTheme(ThemeName::ocean)); // the late end changes nothing
        QCOMPARE(rig.shows, shows);
        QCOMPARE(rig.sent(), QStringList{u"theme"_qs});
        auto later = rig.queue->save(kWrap, {}, {}, rig.send(QStringLiteral("wrap")));
        QCOMPARE(later.error(), SettingsFailure::storeGone());
        QVERIFY(!rig.problems.contains(kWrap));
        rig.queue->receive(withTheme(ThemeName::plum), std::nullopt);
        rig.queue->handleReconnect();
        rig.queue->recordFailure(kWrap, QStringLiteral("x"));
        QCOMPARE(rig.shows, shows);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestSettingsSaves)
#include "tst_settings_saves.moc"
