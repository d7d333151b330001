// The store without a server: preferences, observation, the snapshot merge,
// the sequence gate, usage reports and the texts derived from the state.

#include <QSignalSpy>
#include <QTest>

#include "api/EventStreamParser.h"
#include "store/AgentListModel.h"
#include "store/MessageListModel.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Drives a store as its surroundings would: snapshots go in through applyState, live events
// through handleEvent or acceptEvent. Results are read back from the chats, the server object, the
// saved preferences and the counters in rig.neighbours. A table-driven test is a pair of slots,
// where the one ending in _data fills named columns and its partner fetches them by the same
// names. The number given with a snapshot orders it against earlier ones, so it rises from call to
// call except where an older read is the subject.
const QUrl kLocal(QStringLiteral("http://127.0.0.1:8800"));

} // namespace

// Has no members: each slot builds its own rig, so one slot or one table row can be run alone by
// name and needs no other to have run first.
class TestStore : public QObject {
    Q_OBJECT

private slots:
    // Covers what a store takes from saved preferences before a server has answered. With a scope,
    // the scope is appended to the key, as in ostrel.theme.E1, and the bare key is not a fallback.
    // A value that cannot be read leaves that one setting at its default: mono, system, system,
    // 100 and 100.
    void presetFromPreferences_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("stored"); // key=value pairs joined by ";"
        QTest::addColumn<QString>("expected"); // theme/appearance/uiFont/agents-chat/dismissed

        // Sets four keys but no font sizes, so 100-100 in the result is the default pair while the
        // other parts come from the stored text.
        QTest::newRow("idle store reads bare keys")
            << "" << "ostrel.theme=ocean;ostrel.appearance=dark;ostrel.uiFont=serif;ostrel.dismissedUpdate.server=1.2"
            << "ocean/dark/serif/100-100/1.2";
        // Both keys hold a valid theme, so plum shows that the scoped key was read. Had the bare
        // key been consulted, ocean would appear.
        QTest::newRow("scoped store ignores bare keys")
            << "E1" << "ostrel.theme=ocean;ostrel.theme.E1=plum" << "plum/system/system/100-100/";
        QTest::newRow("wrong case is not a value") << "" << "ostrel.appearance=Dark;ostrel.theme=Forest"
                                                   << "mono/system/system/100-100/";
        QTest::newRow("custom theme") << "" << "ostrel.theme=custom" << "custom/system/system/100-100/";
        // The sizes are one JSON object saved as text under a single key, agents first in the
        // expected pair: 90-120.
        QTest::newRow("font sizes as text") << "" << R"(ostrel.fontSizes={"agents":90,"chat":120})"
                                            << "mono/system/system/90-120/";
        QTest::newRow("font sizes not JSON") << "" << "ostrel.fontSizes=large" << "mono/system/system/100-100/";
    }

    void presetFromPreferences()
    {
        QFETCH(QString, scope);
        QFETCH(QString, stored);
        QFETCH(QString, expected);

        // No address is given, which is why the store has no client below and stays at connecting.
        // All the values compared must therefore come from the preferences.
        StoreRig rig(std::nullopt, scope);
        // Only the first "=" separates key from value, because section(1) runs to the end of the
        // pair. A ";" cannot occur inside a value, since the row is split on it first.
        for (const QString& pair : stored.split(u';', Qt::SkipEmptyParts))
            rig.defaults->setValue(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        // The first store was built before the keys were written. Remaking it over the same
        // preferences lets a new store read them from the start, as a launch would.
        rig.remake(std::nullopt, scope);

        const OstrelStore& store = *rig.store;
        const ServerSettings& s = store.server()->settings();
        const QString got = QStringLiteral("%1/%2/%3/%4-%5/%6")
                                .arg(json::enumText(s.theme), json::enumText(s.appearance), json::enumText(s.uiFont))
                                .arg(s.fontSizes.agents)
                                .arg(s.fontSizes.chat)
                                .arg(store.server()->dismissedUpdate().value_or(QString()));
        QCOMPARE(got, expected);
        QCOMPARE(store.status(), OstrelStore::Status::connecting);
        QVERIFY(!store.client());
    }

    // A custom theme is saved as the name of its base, so the next store starts with ember and not
    // custom. Appearance and font sizes come back as they were shown.
    void shownSettingsAreMirroredForTheNextLaunch()
    {
        StoreRig rig(kLocal, QStringLiteral("E7"));
        ServerSettings settings;
        settings.theme = ThemeName::custom;
        settings.customTheme.base = ThemeName::ember;
        settings.appearance = Appearance::dark;
        settings.fontSizes.chat = 130;
        rig.store->server()->showSettings(settings);
        QCOMPARE(rig.defaults->value(QStringLiteral("ostrel.theme.E7")).toString(), QStringLiteral("ember"));

        // No snapshot is applied after this, so the three values can only have come from the
        // preferences written by showSettings.
        rig.remake(kLocal, QStringLiteral("E7"));
        QCOMPARE(rig.store->server()->settings().theme, ThemeName::ember);
        QCOMPARE(rig.store->server()->settings().appearance, Appearance::dark);
        QCOMPARE(rig.store->server()->settings().fontSizes.chat, qint64(130));
    }

    // Signals are for changes, not for writes. The first snapshot changes each watched value once
    // and the second, equal one must add nothing, hence a count of one for each signal except
    // onScreenChanged.
    void equalWritesNotifyNobody()
    {
        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        // The spies must exist before the first snapshot, since a spy counts only what is emitted
        // after it was attached.
        QSignalSpy status(&store, &OstrelStore::statusChanged);
        QSignalSpy agents(&store, &OstrelStore::agentsChanged);
        QSignalSpy settings(store.server(), &StoreServer::settingsChanged);
        QSignalSpy workspace(store.server(), &StoreServer::workspaceChanged);
        QSignalSpy files(store.server(), &StoreServer::filesChanged);
        QSignalSpy onScreen(&store, &OstrelStore::onScreenChanged);

        QJsonObject state = stateJson({"a1", "a2"}, "a1");
        // Forest differs from the default mono and local differs from the initial false, so the
        // first snapshot has something to announce for both settings and files. With default
        // values their counts would stay at zero.
        QJsonObject forest = ServerSettings{}.toJson();
        forest[QStringLiteral("theme")] = QStringLiteral("forest");
        state[QStringLiteral("settings")] = forest;
        state[QStringLiteral("local")] = true;
        store.dispatcher().applyState(appInfo(state), 1);
        // The higher number matters: the snapshot is newer, so its silence comes from equal
        // content and not from being set aside as an older read.
        store.dispatcher().applyState(appInfo(state), 2);
        // The store already counts as on screen here, so setting true again is an equal write and
        // its signal count stays at zero.
        store.setOnScreen(true);

        QCOMPARE(status.count(), 1);
        QCOMPARE(agents.count(), 1);
        QCOMPARE(settings.count(), 1);
        QCOMPARE(workspace.count(), 1);
        QCOMPARE(files.count(), 1);
        QCOMPARE(onScreen.count(), 0);
    }

    // Reads one snapshot with empty or absent fields, then a second with them filled in. An empty
    // machine name counts as no name, and a null build makes the version read as a build from
    // source. Flags left out of the first snapshot read as false.
    void snapshotFields()
    {
        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        store.dispatcher().applyState(
            appInfo(stateJson({"a1"}, std::nullopt, {{"machine", ""}, {"build", QJsonValue::Null}})), 1);
        QVERIFY(!store.server()->machine());
        QVERIFY(!store.server()->files().actions && !store.server()->files().pictures);
        QVERIFY(!store.server()->isService());
        QCOMPARE(store.server()->formatVersion("1.4.0"), QStringLiteral("1.4.0 (dev, from source)"));
        QCOMPARE(store.status(), OstrelStore::Status::ready);
        // These follow from the store becoming ready. After the second snapshot the first two
        // counters are compared with one again, so neither call may be repeated for a store that
        // is already ready.
        QCOMPARE(rig.neighbours.presencePings, 1);
        QCOMPARE(rig.neighbours.hostedRefreshes, 1);
        QCOMPARE(rig.neighbours.withdrawals, 1);

        // A second snapshot: already ready, and the folder's answer is known.
        rig.neighbours.answerFor = store.captureMoment();
        store.dispatcher().applyState(appInfo(stateJson({"a1"}, std::nullopt,
                                                       {{"machine", "Studio"}, {"local", true}, {"filePreviews", true},
                                                        {"service", true}})),
                                     2);
        QCOMPARE(store.server()->machine().value_or(QString()), QStringLiteral("Studio"));
        QVERIFY(store.server()->files().actions && store.server()->files().pictures);
        QVERIFY(store.server()->isService());
        QCOMPARE(store.server()->formatVersion("1.4.0"), QStringLiteral("v1.4.0"));
        QCOMPARE(rig.neighbours.presencePings, 1);
        QCOMPARE(rig.neighbours.hostedRefreshes, 1);
    }

    // Settings carry the order of the read they came from. The read numbered 4 arrives after the
    // one numbered 5, and plum must survive it.
    void olderReadOfSettingsIsIgnored()
    {
        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        QJsonObject newer = stateJson({});
        QJsonObject settings = ServerSettings{}.toJson();
        settings[QStringLiteral("theme")] = QStringLiteral("plum");
        newer[QStringLiteral("settings")] = settings;
        store.dispatcher().applyState(appInfo(newer), 5);
        store.dispatcher().applyState(appInfo(stateJson({})), 4);
        QCOMPARE(store.server()->settings().theme, ThemeName::plum);
    }

    // Gives the order in which a selection is found after a snapshot: the agent already selected,
    // the saved one, the lead, the first in the list, then none. A candidate missing from the
    // snapshot's agents is passed over.
    void selection_data()
    {
        QTest::addColumn<QString>("selected"); // before the snapshot; empty: none
        QTest::addColumn<QString>("saved");    // under ostrel.selectedAgent.E1
        QTest::addColumn<QStringList>("agents");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("expected");

        // The lead is a1 here and in the next row, so a2 shows that the current or saved choice
        // outranks it.
        QTest::newRow("selected agent stays") << "a2" << "" << QStringList{"a1", "a2"} << "a1" << "a2";
        QTest::newRow("saved agent comes back") << "" << "a2" << QStringList{"a1", "a2"} << "a1" << "a2";
        // The lead is the second agent on purpose: falling to the first agent instead would give
        // a1 and fail.
        QTest::newRow("gone agent falls to lead") << "a9" << "" << QStringList{"a1", "a2"} << "a2" << "a2";
        // The saved a9 is not among the agents, so it is passed over, and with no lead the list's
        // own order decides.
        QTest::newRow("no lead: first agent") << "" << "a9" << QStringList{"a1", "a2"} << "" << "a1";
        QTest::newRow("no agents: nothing") << "a1" << "" << QStringList{} << "" << "";
    }

    void selection()
    {
        QFETCH(QString, selected);
        QFETCH(QString, saved);
        QFETCH(QStringList, agents);
        QFETCH(QString, lead);
        QFETCH(QString, expected);

        StoreRig rig(kLocal, QStringLiteral("E1"));
        // Written after the store was built, so the saved choice has to be looked up when a
        // snapshot arrives, not only at construction.
        if (!saved.isEmpty())
            rig.defaults->setValue(QStringLiteral("ostrel.selectedAgent.E1"), saved);
        OstrelStore& store = *rig.store;
        // Selects by way of an earlier snapshot whose only agent is also its lead. For the row
        // with a9 that agent is then gone from the second snapshot.
        if (!selected.isEmpty())
            store.dispatcher().applyState(appInfo(stateJson({selected}, selected)), 1);
        store.dispatcher().applyState(
            appInfo(stateJson(agents, lead.isEmpty() ? std::nullopt : std::optional<QString>(lead))), 2);
        QCOMPARE(store.chats()->selectedID().value_or(QString()), expected);
        // The snapshot never rewrites the saved choice.
        QCOMPARE(rig.defaults->value(QStringLiteral("ostrel.selectedAgent.E1")).toString(), saved);
    }

    // An agent missing from a snapshot takes all its chat state with it: the thread, the sequence
    // mark, the stale flag and the note that older messages remain on the server. The agent that
    // stays keeps its own.
    void snapshotPrunesGoneAgents()
    {
        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        store.dispatcher().applyState(appInfo(stateJson({"a1", "a2"}, "a1")), 1);
        // The true records that the server holds older messages for this chat, which olderOnServer
        // is checked for at the end.
        store.chats()->setThread("a1", {}, true);
        store.chats()->setThread("a2", {}, true);
        store.dispatcher().handleStreamOpen(); // both threads become stale
                    // Must follow handleStreamOpen, which forgets the marks. Set earlier, the 7
                    // would be gone before the snapshot could remove it.
                    QVERIFY(store.dispatcher().acceptEvent(7, "a2"));
        QCOMPARE(store.chats()->shownUpTo("a2"), std::optional<qint64>(7));

        store.dispatcher().applyState(appInfo(stateJson({"a1"}, "a1")), 2);
        QVERIFY(store.chats()->hasThread("a1"));
        QVERIFY(!store.chats()->hasThread("a2"));
        // Asking for a removed thread still gives an object to call, one that reports itself as
        // not loaded. Callers need no check for the agent first.
        QVERIFY(!store.chats()->thread("a2")->isLoaded());
        QVERIFY(!store.chats()->shownUpTo("a2"));
        QVERIFY(store.chats()->isStale("a1") && !store.chats()->isStale("a2"));
        QCOMPARE(store.chats()->olderOnServer(), QSet<QString>{"a1"});
    }

    // Each opened chat keeps the highest sequence number it has accepted, and only a higher one
    // passes. This drops events delivered twice or late.
    void sequenceGate()
    {
        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        // A chat that was never opened: events pass, nothing is recorded.
        QVERIFY(store.dispatcher().acceptEvent(50, "a1"));
        QVERIFY(!store.chats()->shownUpTo("a1"));

        // From here the chat has a thread, though an empty one, so numbers are recorded. The 50
        // that passed before left no mark and therefore passes once more.
        store.chats()->setThread("a1", {}, false);
        QVERIFY(store.dispatcher().acceptEvent(50, "a1"));
        // A repeat of 50 and the lower 49 are both refused. An event without a number cannot be
        // ordered, so it passes, and 51 is then still the next to raise the mark.
        QVERIFY(!store.dispatcher().acceptEvent(50, "a1"));
        QVERIFY(!store.dispatcher().acceptEvent(49, "a1"));
        QVERIFY(store.dispatcher().acceptEvent(std::nullopt, "a1"));
        QVERIFY(store.dispatcher().acceptEvent(51, "a1"));
        QCOMPARE(store.chats()->shownUpTo("a1"), std::optional<qint64>(51));

        // A reopening forgets the marks.
        store.dispatcher().handleStreamOpen();
        // 20 is far below the old mark of 51 and passes only because the mark is gone. Kept across
        // a reopening, it would block the events of a stream that counts from a lower number.
        QVERIFY(store.dispatcher().acceptEvent(20, "a1"));
    }

    // Unread marks depend on both the selection and whether the window is on screen. Off screen
    // even the selected a1 is marked; coming on screen clears a1 alone, since a2 is still not the
    // chat being looked at.
    void onScreenReadsTheSelectedChat()
    {
        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        store.dispatcher().applyState(appInfo(stateJson({"a1", "a2"}, "a1")), 1);
        store.setOnScreen(false);
        store.dispatcher().handleEvent(serverEvent("message.upsert", messageJson("m1", "a1", 1, "hi")));
        store.dispatcher().handleEvent(serverEvent("message.upsert", messageJson("m2", "a2", 1, "yo")));
        store.dispatcher().handleEvent(
            serverEvent("message.upsert", messageJson("m3", "a2", 2, "...", "agent", "streaming")));
        QCOMPARE(store.chats()->unread(), (QSet<QString>{"a1", "a2"}));
        store.setOnScreen(true);
        QCOMPARE(store.chats()->unread(), QSet<QString>{"a2"});
        // On screen, the selected chat is never marked.
        store.dispatcher().handleEvent(serverEvent("message.upsert", messageJson("m4", "a1", 2, "again")));
        QCOMPARE(store.chats()->unread(), QSet<QString>{"a2"});
    }

    // Only agents other than the selected one count. One that is asking outranks unread replies,
    // and unread replies count only once their agent has stopped working.
    void otherAgentsNotice_data()
    {
        QTest::addColumn<QStringList>("states"); // a1 (selected), a2, a3
        QTest::addColumn<QStringList>("unread");
        QTest::addColumn<QString>("expected");

        QTest::newRow("working with unread replies does not count")
            << QStringList{"idle", "working", "idle"} << QStringList{"a2"} << "";
        QTest::newRow("idle with unread replies") << QStringList{"idle", "idle", "idle"} << QStringList{"a3"}
                                                  << "new replies";
        QTest::newRow("asking wins") << QStringList{"idle", "asking", "idle"} << QStringList{"a3"}
                                     << "an agent is waiting for your decision";
        QTest::newRow("the selected agent is left out") << QStringList{"asking", "idle", "idle"} << QStringList{"a1"}
                                                        << "";
    }

    void otherAgentsNotice()
    {
        QFETCH(QStringList, states);
        QFETCH(QStringList, unread);
        QFETCH(QString, expected);

        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        // Built without agents and then given its own list, so that each agent can have its own
        // state. The lead a1 becomes the selected agent, and index 0 of states belongs to it.
        QJsonObject state = stateJson({}, "a1");
        QJsonArray agents;
        for (int i = 0; i < states.size(); ++i)
            agents.append(agentJson(QStringLiteral("a%1").arg(i + 1), {}, states.at(i)));
        state[QStringLiteral("agents")] = agents;
        store.dispatcher().applyState(appInfo(state), 1);
        // Off screen, a message marks the selected chat as unread too. The last row needs that: a1
        // is then both asking and unread, and must still be left out.
        store.setOnScreen(false);
        for (const QString& id : unread)
            store.dispatcher().handleEvent(serverEvent("message.upsert", messageJson("m-" + id, id, 1, "x")));
        QCOMPARE(store.otherAgentsNotice(), expected);
    }

    // Sequence numbers are compared only within one boot. A report from another boot replaces the
    // held one even with a lower number, and the boot it replaced is refused from then on.
    void usageReports_data()
    {
        QTest::addColumn<QStringList>("reports"); // "boot/seq", "-" for none
        QTest::addColumn<QString>("expected");    // the held report

        QTest::newRow("lower seq of the same boot dropped") << QStringList{"b1/5", "b1/4"} << "b1/5";
        QTest::newRow("higher seq taken") << QStringList{"b1/5", "b1/6"} << "b1/6";
        // b2/1 is taken though 1 is below 5, because the boot changed. b1/9 then fails despite its
        // higher number, as b1 has been replaced.
        QTest::newRow("new boot taken, old boot then refused") << QStringList{"b1/5", "b2/1", "b1/9"} << "b2/1";
        QTest::newRow("report without boot is taken") << QStringList{"b1/5", "-/2"} << "-/2";
        // A report without a boot replaces b1 as well, so b1/6 is refused although it is above the
        // 5 that b1 last gave.
        QTest::newRow("after a bootless one the replaced boot is refused")
            << QStringList{"b1/5", "-/2", "b1/6"} << "-/2";
        QTest::newRow("no seqs: taken") << QStringList{"b1/-", "b1/-"} << "b1/-";
    }

    void usageReports()
    {
        QFETCH(QStringList, reports);
        QFETCH(QString, expected);

        StoreRig rig(kLocal);
        OstrelStore& store = *rig.store;
        for (const QString& spec : reports) {
            UsageReport report;
            // A "-" leaves the optional field unset, which differs from an empty boot or a
            // sequence of zero. The comparison below writes an unset field as "-" again.
            if (spec.section(u'/', 0, 0) != u"-")
                report.boot = spec.section(u'/', 0, 0);
            if (spec.section(u'/', 1) != u"-")
                report.seq = spec.section(u'/', 1).toLongLong();
            store.server()->applyUsage(report);
        }
        // Ends the test here if nothing is held, before the next line dereferences the report.
        QVERIFY(store.server()->usageReport());
        const UsageReport& held = *store.server()->usageReport();
        QCOMPARE(QStringLiteral("%1/%2").arg(held.boot.value_or("-"),
                                             held.seq ? QString::number(*held.seq) : QStringLiteral("-")),
                 expected);
    }

    // The address alone decides: loopback in any of its three spellings starts a look. A LAN
    // address does not, even when it belongs to this machine, and a fixture launch starts none
    // whatever the address.
    void looksOnlyForAServerOnThisMachine_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("fixture");
        QTest::addColumn<bool>("started");

        QTest::newRow("127.0.0.1") << kLocal << false << true;
        QTest::newRow("localhost") << QUrl("http://localhost:8800") << false << true;
        QTest::newRow("::1") << QUrl("http://[::1]:8800") << false << true;
        QTest::newRow("LAN address of this machine") << QUrl("http://192.168.1.20:8800") << false << false;
        QTest::newRow("remote https") << QUrl("https://studio.example.net") << false << false;
        QTest::newRow("fixture launch") << kLocal << true << false;
    }

    void looksOnlyForAServerOnThisMachine()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, fixture);
        QFETCH(bool, started);

        StoreRig rig(url, {}, fixture ? LaunchGuard::Mode::Kind::fixture : LaunchGuard::Mode::Kind::normal);
        rig.store->dispatcher().applyState(appInfo(stateJson({})), std::nullopt); // a Workspace to draw
                    rig.store->dispatcher().handleEvent(
                        serverEvent("workspace.look", {{"id", "L1"}, {"start", "2024-05-01T10:00:00Z"}}));
        // Comparing the whole list also catches a look that was started twice or under another id.
        QCOMPARE(rig.neighbours.looksStarted, started ? QStringList{"L1"} : QStringList{});
    }
};

// The include after it brings in the meta-object code that Q_OBJECT asks for. It must come after
// the class, whose full definition that code needs.
OSTREL_TEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
