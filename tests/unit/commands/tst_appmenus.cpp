/*
 * Hands appMenus() plain snapshots of the app's state and reads the menus it returns: titles in
 * order, enabled flags, check marks and shortcuts. The tests start from a state where nearly
 * everything is available and change the inputs they are about, so a difference in the menus can
 * be traced to those inputs. Menus are built anew on each call and do not follow later changes of
 * the inputs, which is why appMenus() is called again after an edit.
 */
#include <QTest>

#include "commands/AppMenus.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// The name is made from the id, so agent a2 appears in the menus under the title "Agent a2" that
// the tests look for.
Agent menuAgent(const QString& id, bool busy = false)
{
    Agent a;
    a.id = id;
    a.name = QStringLiteral("Agent ") + id;
    a.busy = busy;
    return a;
}

SavedEnvironment menuEnvironment(int n)
{
    // The number is padded with zeros to eight digits to form the first group of the id: 2 gives
    // 00000002-1111-4111-8111-111111111111. Different numbers therefore give different valid ids,
    // while the address is the same for all.
    return SavedEnvironment{QUuid::fromString(QStringLiteral("%1-1111-4111-8111-111111111111").arg(n, 8, 10, QChar(u'0'))),
                            QStringLiteral("Env %1").arg(n), QUrl(QStringLiteral("http://127.0.0.1:8800")), {}};
}

// A window in front, two agents with the first selected and busy, two environments.
MenuInputs menuBase()
{
    MenuInputs in;
    in.agents = {menuAgent("a1", true), menuAgent("a2")};
    in.selectedID = QStringLiteral("a1");
    in.environments = {menuEnvironment(1), menuEnvironment(2)};
    // The selection is copied from the list just built, so it matches the first environment and
    // "Env 1" gets the check mark.
    in.selection = in.environments[0].id;
    in.hasWorkspace = true;
    in.canCheckForUpdates = true;
    in.hasWindow = true;
    in.wide = true;
    return in;
}

// Changes one thing in the base state. A name without a branch, such as "normal", returns the base
// as it is, so a new state needs its own branch here before a row can use it.
MenuInputs menuState(const QString& name)
{
    MenuInputs in = menuBase();
    if (name == u"no window")
        in.hasWindow = false;
    else if (name == u"sheet")
        in.sheetOpen = true;
    else if (name == u"recording")
        in.recordingShortcut = true;
    else if (name == u"idle agent")
        in.agents[0].busy = false;
    else if (name == u"no selection")
        in.selectedID.reset();
    else if (name == u"no workspace")
        in.hasWorkspace = false;
    return in;
}

// Searches all menus and returns the first entry with this title, or null. The pointer leads into
// the given list: use it within the same statement when passing appMenus() directly, or keep the
// list in a variable while the entry is in use.
const MenuEntry* findEntry(const QList<AppMenu>& menus, const QString& title)
{
    for (const AppMenu& menu : menus) {
        for (const MenuEntry& entry : menu.entries) {
            if (entry.title == title)
                return &entry;
        }
    }
    return nullptr;
}

// Writes dividers as "-", so a comparison of the titles also fixes where the groups are split. A
// menu that is not there gives an empty list.
QStringList menuTitles(const QList<AppMenu>& menus, const QString& menuTitle)
{
    QStringList out;
    for (const AppMenu& menu : menus) {
        if (menu.title != menuTitle)
            continue;
        for (const MenuEntry& entry : menu.entries)
            out.append(entry.divider() ? QStringLiteral("-") : entry.title);
    }
    return out;
}

} // namespace

class TestAppMenus : public QObject {
    Q_OBJECT

private slots:
    // Which entries each state leaves enabled. Columns: normal, no window,
    // sheet, recording.
    void enabled_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // one letter per state: y or n
        // The letters follow the order of the states list in enabled(). "ynyn" means enabled
        // normally and with a sheet open, but not without a window or while a shortcut is being
        // recorded.
        QTest::newRow("Settings") << "Settings\u2026" << "ynyn";
        QTest::newRow("Check for Updates") << "Check for Updates\u2026" << "yyyy";
        QTest::newRow("Quit") << "Quit Ostrel" << "yyyy";
        QTest::newRow("Command Palette") << "Command Palette\u2026" << "ynnn";
        QTest::newRow("agent item") << "Agent a2" << "ynnn";
        QTest::newRow("Search in Chat") << "Search in Chat" << "ynnn";
        QTest::newRow("Switch Environment") << "Switch Environment\u2026" << "ynnn";
        // Next Environment and the environment items are the rows that still work without a window
        // but not behind an open sheet.
        QTest::newRow("Next Environment") << "Next Environment" << "yynn";
        QTest::newRow("environment item") << "Env 2" << "yynn";
        QTest::newRow("Add Environment") << "Add Environment\u2026" << "ynnn";
        QTest::newRow("Manage Environments") << "Manage Environments\u2026" << "ynyn";
        QTest::newRow("Stop Reply") << "Stop Reply" << "ynnn";
        QTest::newRow("Version History") << "Version History" << "ynnn";
    }
    void enabled()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        // The position in this list picks the letter in expected, so the two must be changed
        // together.
        const QStringList states{"normal", "no window", "sheet", "recording"};
        for (int i = 0; i < states.size(); ++i) {
            // Kept in a variable because entry points into it.
            const auto menus = appMenus(menuState(states[i]));
            const MenuEntry* entry = findEntry(menus, title);
            // One row runs through four states, so the failure message names the state; the row
            // name alone would not tell which one failed. The null check also has to come before
            // the entry is read.
            QVERIFY2(entry, qPrintable(states[i]));
            QVERIFY2(entry->enabled == (expected[i] == u'y'), qPrintable(states[i]));
        }
    }

    // Entries that need a selected (busy) agent or the server's Workspace.
    void needs_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("stop while busy") << "normal" << "Stop Reply" << true;
        QTest::newRow("stop while idle") << "idle agent" << "Stop Reply" << false;
        QTest::newRow("settings without selection") << "no selection" << "Agent Settings\u2026" << false;
        QTest::newRow("write without selection") << "no selection" << "Write a Message" << false;
        QTest::newRow("search without selection") << "no selection" << "Search in Chat" << false;
        // The counterpart to the rows above: adding an agent needs no selection and stays enabled.
        QTest::newRow("add agent without selection") << "no selection" << "Add Agent\u2026" << true;
        QTest::newRow("add environment without workspace") << "no workspace" << "Add Environment\u2026" << false;
    }
    void needs()
    {
        QFETCH(QString, state);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        const auto menus = appMenus(menuState(state));
        QVERIFY(findEntry(menus, title));
        QCOMPARE(findEntry(menus, title)->enabled, enabled);
    }

    void goMenu()
    {
        MenuInputs in = menuBase();
        // Twelve agents are two more than the menu lists, so the cut after the tenth can be seen.
        in.agents.clear();
        for (int n = 1; n <= 12; ++n)
            in.agents.append(menuAgent(QStringLiteral("a%1").arg(n)));
        auto menus = appMenus(in);
        QStringList go = menuTitles(menus, "Go");
        // The count compares whole titles, so "Agent a10" does not count as "Agent a1".
        QCOMPARE(go.count(u"Agent a1"), 1);
        QVERIFY(go.contains("Agent a10"));
        QVERIFY(!go.contains("Agent a11"));
        // The digits 1 to 9 go to the first nine agents and 0 stands for the tenth.
        QCOMPARE(findEntry(menus, "Agent a10")->shortcut, std::optional<QString>("Mod+0"));
        QCOMPARE(findEntry(menus, "Search in Chat")->shortcut, std::optional<QString>("Mod+F"));
        QCOMPARE(findEntry(menus, "Command Palette\u2026")->shortcut, std::optional<QString>("Mod+K"));
        QCOMPARE(findEntry(menus, "Quit Ostrel")->shortcut, std::optional<QString>("Mod+Q"));

        in.agents = {menuAgent("a1")};
        go = menuTitles(appMenus(in), "Go");
        // With a single agent the exact order is easy to write out: the agents form a block of
        // their own between two dividers.
        QCOMPARE(go, (QStringList{"Command Palette\u2026", "Usage Limits\u2026", "-", "Agent a1", "-",
                                  "Write a Message", "Search in Chat"}));

        // A binding on Mod+F, app or environment, takes the key from search.
        in.overrides = {{"logs", QStringLiteral("Mod+F")}};
        // The entry is still there and can be chosen; it only loses its shortcut.
        QCOMPARE(findEntry(appMenus(in), "Search in Chat")->shortcut, std::nullopt);
        // Cleared first, so that the next check depends on the environment binding alone.
        in.overrides.clear();
        in.environmentShortcuts = {{"nextEnvironment", QStringLiteral("Mod+F")}};
        QCOMPARE(findEntry(appMenus(in), "Search in Chat")->shortcut, std::nullopt);
    }

    void environmentMenu()
    {
        MenuInputs in = menuBase();
        auto menus = appMenus(in);
        QCOMPARE(menuTitles(menus, "Environment"),
                 (QStringList{"Switch Environment\u2026", "Next Environment", "Previous Environment", "-", "Env 1",
                              "Env 2", "-", "Add Environment\u2026", "Manage Environments\u2026"}));
        // The check mark follows the selection in the inputs, here the first environment.
        QVERIFY(findEntry(menus, "Env 1")->checked);
        QVERIFY(!findEntry(menus, "Env 2")->checked);
        QCOMPARE(findEntry(menus, "Switch Environment\u2026")->shortcut, std::optional<QString>("Mod+Alt+E"));

        // A single, pinned environment leaves no entries for next, previous or adding, but the
        // list and the way to manage it stay.
        in.environments = {menuEnvironment(1)};
        in.pinned = true;
        QCOMPARE(menuTitles(appMenus(in), "Environment"),
                 (QStringList{"Switch Environment\u2026", "-", "Env 1", "-", "Manage Environments\u2026"}));

        in.environments.clear();
        menus = appMenus(in);
        // The dividers go along with the items they would enclose, so none is left at an edge or
        // next to another.
        QCOMPARE(menuTitles(menus, "Environment"), (QStringList{"Switch Environment\u2026", "Manage Environments\u2026"}));
        QVERIFY(!findEntry(menus, "Switch Environment\u2026")->enabled);

        // The default yields to an app binding on its key.
        in = menuBase();
        in.overrides = {{"settings", QStringLiteral("Mod+Alt+E")}};
        QCOMPARE(findEntry(appMenus(in), "Switch Environment\u2026")->shortcut, std::nullopt);
    }

    void workspaceMenu()
    {
        MenuInputs in = menuBase();
        // In a narrow window one switching entry takes the place of the two hide entries and their
        // divider.
        in.wide = false;
        QCOMPARE(menuTitles(appMenus(in), "Workspace"),
                 (QStringList{"Switch Between Chat and Workspace", "Version History", "Logs", "Reload the Workspace"}));
        in.wide = true;
        QCOMPARE(menuTitles(appMenus(in), "Workspace"),
                 (QStringList{"Hide the Agents and Chat", "Hide the Workspace", "-", "Version History", "Logs",
                              "Reload the Workspace"}));
        in.workspaceHidden = true;
        QVERIFY(findEntry(appMenus(in), "Show the Workspace"));
        // Both hidden flags are now set. The hidden chat decides: its entry offers to show it, and
        // the Workspace entry goes back to "Hide", although workspaceHidden is still true.
        in.chatHidden = true;
        const auto menus = appMenus(in);
        QVERIFY(findEntry(menus, "Show the Agents and Chat"));
        QVERIFY(findEntry(menus, "Hide the Workspace"));
        in.hasWindow = false;
        // Without a window the narrow form is used, even though wide is still set.
        QCOMPARE(menuTitles(appMenus(in), "Workspace").first(), QStringLiteral("Switch Between Chat and Workspace"));
    }

    // What the Workspace page registered closes the menu, after a divider.
    void pageShortcuts()
    {
        MenuInputs in = menuBase();
        in.wide = false;
        in.pageShortcuts = {{QStringLiteral("Mod+Shift+K"), QStringLiteral("Open the board")}};
        QCOMPARE(menuTitles(appMenus(in), "Workspace"),
                 (QStringList{"Switch Between Chat and Workspace", "Version History", "Logs", "Reload the Workspace",
                              "-", "Open the board"}));
        const QList<AppMenu> menus = appMenus(in);
        const MenuEntry* entry = findEntry(menus, "Open the board");
        // The action carries the key itself after "press:", not a command id, and the same key is
        // shown as the shortcut.
        QCOMPARE(entry->action, QStringLiteral("press:Mod+Shift+K"));
        QCOMPARE(entry->shortcut, QStringLiteral("Mod+Shift+K"));
        QVERIFY(entry->enabled);
        in.recordingShortcut = true;
        const QList<AppMenu> recording = appMenus(in);
        // A page's entry is disabled during recording like the app's own commands.
        QVERIFY(!findEntry(recording, "Open the board")->enabled);
    }
};

OSTREL_TEST_APPLESS_MAIN(TestAppMenus)
#include "tst_appmenus.moc"
