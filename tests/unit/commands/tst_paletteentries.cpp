/*
 * Follows the command palette through its steps: paletteCommands() builds the entries from the
 * store, the window and the environments, PaletteRanking filters and orders them for the typed
 * text, PaletteFrame gives the panel its place, and CommandPaletteModel joins list, query and
 * highlight. The ranking tests use a fixed sample, the entry tests a real store. A built list is a
 * snapshot: labels and shortcuts in it stay as they were, so the tests build again after a change,
 * and pointers into the old list must not be used after it is replaced.
 */
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "commands/CommandPaletteModel.h"
#include "commands/PaletteCommands.h"
#include "commands/PaletteFrame.h"
#include "commands/PaletteRanking.h"
#include "support/EnvironmentsRig.h"
#include "support/StoreKit.h"
#include "support/FreshDefaults.h"
#include "support/TestMain.h"
#include "window/AppUI.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

const QUrl kPaletteServer(QStringLiteral("http://127.0.0.1:9"));

PaletteCommand paletteEntry(const QString& id, const QString& label, const QString& group, const QString& keywords = {})
{
    // Only what ranking and headings look at is filled in; the optional fields and the last one
    // stay empty, so these entries are not meant to be run.
    return PaletteCommand{id, label, group, std::nullopt, std::nullopt, keywords, {}};
}

// Entries in the order the builder makes them.
QList<PaletteCommand> paletteSample()
{
    return {
        paletteEntry("go:a1", "Ada", "Agents", "agent chat lead"),
        paletteEntry("agentSettings", "Ada settings", "Commands", "agent model edit remove"),
        paletteEntry("nextAgent", "Next agent", "Commands"),
        paletteEntry("settings", "Settings", "Commands", "preferences theme appearance secrets"),
        paletteEntry("nextEnvironment", "Next environment", "Environments", "environment server mac remote cycle forward"),
        paletteEntry("environment:X", "Switch to Studio", "Environments", "environment server mac remote switch"),
        paletteEntry("reload", "Reload the Workspace", "Workspace", "refresh"),
    };
}

QStringList commandIdsOf(const QList<PaletteCommand>& commands)
{
    QStringList out;
    for (const auto& command : commands)
        out.append(command.id);
    return out;
}

// matches() returns positions in the given list, best match first. They are turned into ids here,
// so that a failure names the entries and not bare numbers.
QStringList rankedIds(const QString& typed)
{
    const auto list = paletteSample();
    QStringList out;
    for (int position : PaletteRanking::matches(list, typed))
        out.append(list[position].id);
    return out;
}

void setPaletteAgents(StoreRig& rig, int count, const QString& selected = {}, std::optional<QString> lead = std::nullopt,
               const QString& busy = {}, const QJsonObject& settings = {})
{
    QJsonArray agents;
    for (int n = 1; n <= count; ++n) {
        QJsonObject agent = agentJson(QStringLiteral("a%1").arg(n), QStringLiteral("Agent %1").arg(n));
        if (agent["id"].toString() == busy)
            agent["busy"] = true;
        agents.append(agent);
    }
    // Agents always go in; the settings are added only when a test gives some.
    QJsonObject extra{{"agents", agents}};
    if (!settings.isEmpty()) {
        // Starts from the full default settings and lays the given keys over them, so a test can
        // name just "shortcuts" and the state still carries a complete settings object.
        QJsonObject all = ServerSettings{}.toJson();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            all.insert(it.key(), it.value());
        extra.insert("settings", all);
    }
    // Shared by all tests in this run, so the number rises with every state. A rig that is given
    // several states in a row sees each one as newer than the last.
    static qint64 read = 0;
    rig.store->dispatcher().applyState(appInfo(stateJson({}, lead, extra)), ++read);
    rig.store->chats()->selectAgent(selected.isEmpty() ? std::nullopt : std::optional(selected));
}

// Returns a pointer into the list, or null when the id is missing. Tests for entries that should
// be absent rely on the null.
const PaletteCommand* findCommand(const QList<PaletteCommand>& list, const QString& id)
{
    for (const auto& command : list) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

} // namespace

class TestPaletteEntries : public QObject {
    Q_OBJECT

    test::FreshDefaults m_uiDefaults;

    // Builds the list for the state of the moment. Environments are left out unless a test passes
    // them, and openSettings does nothing because no test here runs the settings entry.
    QList<PaletteCommand> build(OstrelStore& store, AppUI& ui, bool narrow = false, Environments* environments = nullptr)
    {
        PaletteInputs inputs;
        inputs.store = &store;
        inputs.environments = environments;
        inputs.narrow = narrow;
        inputs.openSettings = [] {};
        inputs.ui = &ui;
        return paletteCommands(inputs);
    }

private slots:
    void init()
    {
        m_uiDefaults.renew();
    }

    void matchScore_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        // 4 is for a match at the start of the text, 3 for one at the start of a later word, 2 for
        // one inside a word, 1 for letters that merely appear in order, and 0 for no match.
        QTest::addColumn<int>("score");
        QTest::newRow("starts") << "set" << "Settings" << 4;
        QTest::newRow("later word") << "settings" << "Ada settings" << 3;
        QTest::newRow("inside") << "ork" << "Workspace" << 2;
        QTest::newRow("letters in order") << "wk" << "Reload the Workspace" << 1;
        // In "Workspace" the k comes after the W and no other w follows it, so the letters are
        // there but in the wrong order.
        QTest::newRow("letters out of order") << "kw" << "Workspace" << 0;
        QTest::newRow("text case ignored") << "ada" << "ADA" << 4;
        // The query is an e followed by a combining accent, the text has the accented letter as
        // one code point. They count as the same letter, so comparing raw code units would not be
        // enough.
        QTest::newRow("canonically equal forms") << QString::fromUtf8("e\u0301") << QString::fromUtf8("\u00e9t\u00e9") << 4;
        // The other side of the same rule: an accented letter is not matched by the plain one.
        QTest::newRow("accents count") << "e" << QString::fromUtf8("\u00e9t\u00e9") << 0;
        // x with a combining accent is one character, not an x.
        QTest::newRow("whole characters") << "x" << QString::fromUtf8("x\u0301yz") << 0;
        // The hand and its skin tone are two code points but one character. It stands after a
        // space, so it scores as the start of a later word.
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F44B\U0001F3FD") << QString::fromUtf8("hi \U0001F44B\U0001F3FD") << 3;
    }
    void matchScore()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(int, score);
        QCOMPARE(PaletteRanking::matchScore(query, text), score);
    }

    void ranking_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("empty lists all") << "" << commandIdsOf(paletteSample());
        QTest::newRow("spaces list all") << "   " << commandIdsOf(paletteSample());
        // Spaces, the tab and the capital are ignored. "Settings" starts with the query and scores
        // 4, "Ada settings" has it in its second word and scores 3, so the order of the builder is
        // turned around.
        QTest::newRow("trimmed like set") << "  Set\t" << QStringList{"settings", "agentSettings"};
        QTest::newRow("ties keep builder order") << "next" << QStringList{"nextAgent", "nextEnvironment"};
        // The group starts the combined text: 4 - 1.
        QTest::newRow("group name") << "env" << QStringList{"nextEnvironment", "environment:X"};
        QTest::newRow("letters in order come last") << "wk" << QStringList{"reload"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void ranking()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, order);
        QCOMPARE(rankedIds(typed), order);
    }

    void highlight()
    {
        // The highlight wraps at both ends: one up from 0 in a list of five is 4, and one down
        // from 4 is 0.
        QCOMPARE(PaletteRanking::move(0, -1, 5), 4);
        QCOMPARE(PaletteRanking::move(4, 1, 5), 0);
        // An empty list has no place to move to, so the position is returned unchanged and nothing
        // is divided by zero.
        QCOMPARE(PaletteRanking::move(3, 1, 0), 3);
        // 9 + 1 = 10, and 10 modulo 3 is 1, so an outdated position still ends up inside the list.
        QCOMPARE(PaletteRanking::move(9, 1, 3), 1); // the list shrank under the highlight
        QCOMPARE(PaletteRanking::resetActive("a", 2, 5), 0);
        // The second argument is the position to start from while the field is empty. Any typed
        // text puts the highlight on the first match, and a start outside the list, 7 of 5, falls
        // back to 0.
        QCOMPARE(PaletteRanking::resetActive("", 2, 5), 2);
        QCOMPARE(PaletteRanking::resetActive("", 7, 5), 0);
        // A space counts as typed here, although ranking trims it and lists everything.
        QCOMPARE(PaletteRanking::resetActive(" ", 2, 5), 0);
    }

    void panelFrame_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("content");
        QTest::addColumn<QRectF>("frame");
        // The panel is 600 wide, centred and 70 from the top: (1360 - 600) / 2 = 380. Its height
        // follows the content.
        QTest::newRow("wide window, short content") << QSizeF(1360, 860) << 200.0 << QRectF(380, 70, 600, 200);
        QTest::newRow("long content stops at 460") << QSizeF(1360, 860) << 900.0 << QRectF(380, 70, 600, 460);
        // 500 minus 16 on both sides leaves 468, less than the full 600.
        QTest::newRow("16 on either side") << QSizeF(500, 860) << 200.0 << QRectF(16, 70, 468, 200);
        QTest::newRow("just wide enough") << QSizeF(632, 860) << 200.0 << QRectF(16, 70, 600, 200);
        // 400 - 70 - 16 = 314 is left below the top edge, which limits the height before 460 does.
        QTest::newRow("short window keeps 16 below") << QSizeF(1360, 400) << 900.0 << QRectF(380, 70, 600, 314);
        // Neither 20 - 32 nor 60 - 86 leaves any room. Both sizes stop at 0 instead of going
        // negative, and the left edge is the middle of the window, 10.
        QTest::newRow("no room") << QSizeF(20, 60) << 300.0 << QRectF(10, 70, 0, 0);
    }
    void panelFrame()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, content);
        QFETCH(QRectF, frame);
        QCOMPARE(PaletteFrame::panel(window, content), frame);
    }

    void headings()
    {
        const auto list = paletteSample();
        QList<int> rows;
        for (int row = 0; row < list.size(); ++row) {
            if (PaletteRanking::showsHeading("", list, row))
                rows.append(row);
        }
        // A heading stands where the group differs from the row before: Agents at 0, Commands at
        // 1, Environments at 4 and Workspace at 6.
        QCOMPARE(rows, (QList<int>{0, 1, 4, 6}));
        QVERIFY(!PaletteRanking::showsHeading(" ", list, 0));
    }

    void agentEntries()
    {
        StoreRig rig(kPaletteServer);
        AppUI ui(*m_uiDefaults);
        // With no agents in the store there are no entries to go to one and none that act on a
        // selected one.
        QVERIFY(!findCommand(build(*rig.store, ui), "go:a1"));
        QVERIFY(!findCommand(build(*rig.store, ui), "focusMessage"));

        setPaletteAgents(rig, 1);
        auto list = build(*rig.store, ui);
        QVERIFY(findCommand(list, "go:a1"));
        // One agent has no next one, so the entry is left out, just as the command itself would
        // decline. Nothing is selected yet either, so the entries for the selected agent are
        // missing too.
        QVERIFY(!findCommand(list, "nextAgent"));
        QVERIFY(!findCommand(list, "focusMessage"));

        setPaletteAgents(rig, 12, "a2");
        list = build(*rig.store, ui);
        QCOMPARE(findCommand(list, "go:a1")->shortcut, std::optional<QString>("Mod+1"));
        QCOMPARE(findCommand(list, "go:a10")->shortcut, std::optional<QString>("Mod+0"));
        // The digits cover ten agents. The eleventh is still listed but has no shortcut.
        QCOMPARE(findCommand(list, "go:a11")->shortcut, std::nullopt);
        // The last space is where the word "lead" follows for the lead agent, as for a2 further
        // down.
        QCOMPARE(findCommand(list, "go:a1")->keywords, QStringLiteral("agent chat "));
        QCOMPARE(findCommand(list, "focusMessage")->label, QStringLiteral("Message Agent 2"));
        QCOMPARE(findCommand(list, "searchChat")->label, QStringLiteral("Search in Agent 2\u2019s chat"));
        QCOMPARE(findCommand(list, "searchChat")->shortcut, std::optional<QString>("Mod+F"));
        // a2 is idle in this state, so there is no reply to stop.
        QVERIFY(!findCommand(list, "stop"));
        QCOMPARE(findCommand(list, "lead")->label, QStringLiteral("Make Agent 2 the lead"));
        QVERIFY(findCommand(list, "nextAgent"));
        // The agents come first, then the commands of the selected one.
        QCOMPARE(list[12].id, QStringLiteral("focusMessage"));

        setPaletteAgents(rig, 2, "a2", QStringLiteral("a2"), "a2");
        list = build(*rig.store, ui);
        // a2 is the lead already, so there is nothing to offer.
        QVERIFY(!findCommand(list, "lead"));
        QCOMPARE(findCommand(list, "stop")->label, QStringLiteral("Stop Agent 2\u2019s reply"));
        QCOMPARE(findCommand(list, "go:a2")->keywords, QStringLiteral("agent chat lead"));

        // Any binding on Mod+F takes the chip from search; the paletteEntry stays.
        setPaletteAgents(rig, 2, "a2", std::nullopt, {}, {{"shortcuts", QJsonObject{{"logs", "Mod+F"}}}});
        list = build(*rig.store, ui);
        QCOMPARE(findCommand(list, "searchChat")->shortcut, std::nullopt);
        QCOMPARE(findCommand(list, "logs")->shortcut, std::optional<QString>("Mod+F"));
    }

    void paneEntries()
    {
        StoreRig rig(kPaletteServer);
        AppUI ui(*m_uiDefaults);
        // In a narrow window one entry switches between the two sides, and the entries that hide
        // one of them are missing.
        auto list = build(*rig.store, ui, true);
        QCOMPARE(findCommand(list, "toggleView")->label, QStringLiteral("Show the Workspace"));
        QVERIFY(!findCommand(list, "chatHidden"));
        ui.layout()->setNarrowView(WindowLayout::NarrowView::Workspace);
        // The label names the side that is not in view, so it changes with the narrow view.
        QCOMPARE(findCommand(build(*rig.store, ui, true), "toggleView")->label, QStringLiteral("Show the chat"));

        list = build(*rig.store, ui, false);
        QVERIFY(!findCommand(list, "toggleView"));
        QCOMPARE(findCommand(list, "chatHidden")->label, QStringLiteral("Hide the agents and chat"));
        QCOMPARE(findCommand(list, "workspaceHidden")->label, QStringLiteral("Hide the Workspace"));

        // With the chat hidden the Workspace paletteEntry hides the Workspace and shows the chat.
        ui.layout()->setChatHidden(true);
        list = build(*rig.store, ui, false);
        QCOMPARE(findCommand(list, "chatHidden")->label, QStringLiteral("Show the agents and chat"));
        QCOMPARE(findCommand(list, "workspaceHidden")->label, QStringLiteral("Hide the Workspace"));
        // Running an entry works directly on the AppUI the list was built with. The label in the
        // old list does not change, which is why the list is built again for the last check.
        findCommand(list, "workspaceHidden")->run();
        QVERIFY(!ui.layout()->chatHidden());
        QVERIFY(ui.layout()->workspaceHidden());
        QCOMPARE(findCommand(build(*rig.store, ui, false), "workspaceHidden")->label, QStringLiteral("Show the Workspace"));

        ui.layout()->setPanel(WindowLayout::Panel::History);
        list = build(*rig.store, ui);
        QCOMPARE(findCommand(list, "history")->label, QStringLiteral("Close version history"));
        // While the history is open the same entry closes it, so its label and its effect change
        // together.
        findCommand(list, "history")->run();
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::None);
    }

    void environmentEntries()
    {
        EnvironmentsRig envRig;
        // The ids are saved in lower case, but the entries spell them in upper case, hence the
        // toUpper() calls below.
        const QString a = "11111111-1111-4111-8111-111111111111";
        const QString b = "22222222-2222-4222-8222-222222222222";
        const QString c = "33333333-3333-4333-8333-333333333333";
        // The saved environments have to be in place before make(), so that the third one is
        // already active when the current store is asked for.
        envRig.keep({{"ostrel.environments",
                      QJsonArray{savedJson(a, "Home", "http://127.0.0.1:8800"),
                                 savedJson(b, "Studio", "http://studio.example:8800"),
                                 savedJson(c, "Lab", "https://lab.example")}},
                     {"ostrel.activeEnvironment", c}});
        Environments& environments = envRig.make();
        OstrelStore& store = *environments.currentStore();
        AppUI ui(*m_uiDefaults);

        const auto list = build(store, ui, false, &environments);
        QCOMPARE(findCommand(list, "switchEnvironment")->shortcut, std::optional<QString>("Mod+Alt+E"));
        QVERIFY(findCommand(list, "nextEnvironment"));
        QCOMPARE(findCommand(list, "environment:" + b.toUpper())->label, QStringLiteral("Switch to Studio"));
        // The detail shows just the host; scheme and port are dropped.
        QCOMPARE(findCommand(list, "environment:" + b.toUpper())->detail, std::optional<QString>("studio.example"));
        QVERIFY(!findCommand(list, "environment:" + c.toUpper())); // on screen
        QVERIFY(findCommand(list, "addEnvironment"));

        // Unlike the palette, the switcher's list keeps the environment on screen, marks it in its
        // detail and leaves out the entries for next and previous.
        const SwitcherList switcher = environmentPaletteCommands(store, environments, true, true, [] {}, &ui);
        QCOMPARE(commandIdsOf(switcher.commands),
                 (QStringList{"environment:" + a.toUpper(), "environment:" + b.toUpper(), "environment:" + c.toUpper(),
                              "addEnvironment", "manageEnvironments"}));
        QCOMPARE(switcher.commands[2].detail, std::optional<QString>("On screen"));
        // The highlight starts on the environment after the current one, so choosing at once moves
        // on by one. c is the third of three, so it wraps to 0.
        QCOMPARE(switcher.initialActive, 0); // after the third comes the first

        switcher.commands[1].run();
        QCOMPARE(environments.selection().id, std::optional(QUuid::fromString(b)));
        // Studio, at position 1, is selected now, so the highlight starts one further, on 2.
        QCOMPARE(environmentPaletteCommands(store, environments, false, false, {}, &ui).initialActive, 2);
    }

    // The model: headings only on an empty field, the highlight, and a chosen
    // paletteEntry that runs only after the palette closed.
    void model()
    {
        StoreRig rig(kPaletteServer);
        setPaletteAgents(rig, 3);
        AppUI ui(*m_uiDefaults);
        // The palette has to be open at the start, because the checks below are about whether
        // choosing closes it.
        ui.sheets()->setPaletteOpen(true);
        QSignalSpy reloads(&ui, &AppUI::reloadRequested);
        CommandPaletteModel palette;
        // Listens to the model from here on and reports a test failure when its row signals and
        // its contents do not agree. It is made before the store is set, so that filling the list
        // is checked as well.
        QAbstractItemModelTester tester(&palette);
        palette.setUi(&ui);
        palette.setStore(rig.store.get());
        // The group is called "Agents" in the entries; the model gives headings in capitals, and
        // only on the first row of a group.
        QCOMPARE(palette.data(palette.index(0), CommandPaletteModel::HeadingRole).toString(), QStringLiteral("AGENTS"));
        QCOMPARE(palette.data(palette.index(1), CommandPaletteModel::HeadingRole).toString(), QString());
        // "Mod" in an entry's shortcut is turned into the name of the key for display.
        QCOMPARE(palette.data(palette.index(0), CommandPaletteModel::ShortcutRole).toString(), QStringLiteral("Ctrl+1"));

        // The highlight is on row 0, so moving up wraps to the last row.
        palette.move(-1);
        QCOMPARE(palette.active(), palette.rowCount() - 1);
        // A single space keeps all entries but counts as typed: the highlight returns to the top
        // and the headings go.
        palette.setQuery(" ");
        QCOMPARE(palette.active(), 0);
        QCOMPARE(palette.data(palette.index(0), CommandPaletteModel::HeadingRole).toString(), QString());

        palette.setQuery("zz top");
        QCOMPARE(palette.rowCount(), 0);
        QCOMPARE(palette.noMatchText(), QStringLiteral("Nothing matches \u201Czz top\u201D."));
        // With no rows there is nothing to choose, and the palette stays open.
        palette.chooseActive();
        QVERIFY(ui.sheets()->paletteOpen());

        palette.setQuery("reload");
        QCOMPARE(palette.visibleIds().first(), QStringLiteral("reload"));
        // The palette closes at once, but the entry runs only when control is back in the event
        // loop. That is why the count is still 0 right after the call, and why QTRY_COMPARE, which
        // runs the event loop while it waits, then sees 1.
        palette.chooseActive();
        QVERIFY(!ui.sheets()->paletteOpen());
        QCOMPARE(reloads.count(), 0);
        QTRY_COMPARE(reloads.count(), 1);

        // The list follows the store while the palette is open.
        setPaletteAgents(rig, 4);
        // Nothing is called on the palette in between; the change in the store alone brings in the
        // fourth agent.
        QVERIFY(palette.commandIds().contains("go:a4"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPaletteEntries)
#include "tst_paletteentries.moc"
