// The Shortcuts page without a server: what each row shows, which sections
// can be changed, and what recorded keys are refused with.

#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include "settingspages/ShortcutSettingsModel.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Looks through the sections in page order and returns the first row with this id. The reference
// points into the page passed in, so a caller that passes a temporary page must copy the row
// within the same statement, as rowTexts does.
const ShortcutRow& rowOf(const ShortcutPage& page, const QString& id)
{
    for (const ShortcutSection& section : page.sections)
        for (const ShortcutRow& row : section.rows)
            if (row.id == id)
                return row;
    // An id that no section lists gives a default-made row. It is static so that the returned
    // reference stays valid after the call.
    static const ShortcutRow none;
    return none;
}

// "palette=null;logs=Mod+Alt+L" as a map of overrides.
Shortcuts::Map mapOf(const QString& text)
{
    Shortcuts::Map map;
    // Skipping empty parts makes an empty text an empty map, which is how the data rows say "no
    // overrides".
    for (const QString& entry : text.split(u';', Qt::SkipEmptyParts)) {
        // Takes what follows the first "=", further "=" signs included.
        const QString value = entry.section(u'=', 1);
        // "null" becomes an entry without a value, which is not the same as no entry:
        // "palette=null" takes the default Ctrl+K away, while leaving palette out keeps it.
        map.insert(entry.section(u'=', 0, 0), value == u"null" ? std::nullopt : std::optional<QString>(value));
    }
    return map;
}

} // namespace

// Works at two levels. The first three tests pass plain inputs to the static describe() and read
// the page it returns; the last two run a live model through startRecording, handleKey and real
// key events.
class TestShortcutPage : public QObject {
    Q_OBJECT

private slots:
    void sectionsInOrder()
    {
        // Default inputs: no overrides and no saved environments, so the row counts below are the
        // smallest set of built-in actions.
        const ShortcutPage page = ShortcutSettingsModel::describe({});
        QStringList titles;
        for (const ShortcutSection& section : page.sections)
            titles.append(section.title);
        QCOMPARE(titles, (QStringList{"General", "Agents", "Workspace", "Environments"}));
        QCOMPARE(page.sections.at(0).rows.size(), 5);
        QCOMPARE(page.sections.at(1).rows.size(), 15);
        QCOMPARE(page.sections.at(2).rows.size(), 4);
        // With no saved environment the three fixed actions are still listed.
        QCOMPARE(page.sections.at(3).rows.size(), 3);
        QVERIFY(page.sections.at(3).keptHere);
        QCOMPARE(page.sections.at(3).footer, QStringLiteral("Kept on this device, so they work in every environment."));
        QVERIFY(!page.customised);
    }

    // The column names matter: rowTexts compares each field with the column of the same name
    // through QTEST.
    void rowTexts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("overrides"); // id=text;id=null
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("keyCap");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("resettable");
        QTest::addColumn<QString>("resetHelp");
        QTest::addColumn<QString>("accessibleName");

        QTest::newRow("default") << "palette" << "" << "" << "Ctrl+K" << true << false << "Back to Ctrl+K"
                                 << "Command palette: Ctrl+K";
        // The tenth agent is on the digit 0, as there is no single key for 10.
        QTest::newRow("agent 10") << "agent10" << "" << "" << "Ctrl+0" << true << false << "Back to Ctrl+0"
                                  << "Go to agent 10: Ctrl+0";
        // A removed default is unbound yet resettable, because the override itself is what a reset
        // takes away. The help still names the default it would bring back.
        QTest::newRow("removed default") << "palette" << "palette=null" << "" << "None" << false << true
                                         << "Back to Ctrl+K" << "Command palette: no shortcut";
        // Unbound as well, but with no override there is nothing to reset.
        QTest::newRow("no default") << "logs" << "" << "" << "None" << false << false << "Back to none"
                                    << "Logs: no shortcut";
        // Overrides are written with "Mod" and shown here as "Ctrl".
        QTest::newRow("changed") << "logs" << "logs=Mod+Alt+L" << "" << "Ctrl+Alt+L" << true << true
                                 << "Back to none" << "Logs: Ctrl+Alt+L";
        // While recording, the key cap shows the prompt, but the row stays bound and the
        // accessible name goes on giving the current keys.
        QTest::newRow("recording") << "usage" << "" << "usage" << "Press keys…" << true << false
                                   << "Back to Ctrl+U" << "Usage limits: Ctrl+U";
        QTest::newRow("environment default") << "switchEnvironment" << "" << "" << "Ctrl+Alt+E" << true << false
                                             << "Back to Ctrl+Alt+E" << "Switch environment: Ctrl+Alt+E";
        // A default already taken by an app shortcut yields.
        QTest::newRow("environment default taken") << "switchEnvironment" << "settings=Mod+Alt+E" << ""
                                                   << "None" << false << false << "Back to Ctrl+Alt+E"
                                                   << "Switch environment: no shortcut";
    }
    void rowTexts()
    {
        QFETCH(QString, id);
        QFETCH(QString, overrides);
        QFETCH(QString, recording);
        ShortcutPageInputs in;
        in.overrides = mapOf(overrides);
        in.recording = recording;
        // The page is a temporary that ends with this statement, so the row is copied out of it.
        const ShortcutRow row = rowOf(ShortcutSettingsModel::describe(in), id);
        QTEST(row.keyCap, "keyCap");
        QTEST(row.bound, "bound");
        QTEST(row.resettable, "resettable");
        QTEST(row.resetHelp, "resetHelp");
        QTEST(row.accessibleName, "accessibleName");
        // The hint changes for the row being recorded alone. With no recording the text is empty
        // and matches no id in the data.
        QCOMPARE(row.accessibleHint, recording == id ? QStringLiteral("Press the new keys.")
                                                     : QStringLiteral("Changes the shortcut."));
    }

    void whatCanBeChanged_data()
    {
        QTest::addColumn<bool>("hasWorkspace");
        QTest::addColumn<bool>("savingIdle");
        QTest::addColumn<bool>("overrides");
        QTest::addColumn<bool>("appSections");
        QTest::addColumn<bool>("resetAll");

        QTest::newRow("ready") << true << true << true << true << true;
        QTest::newRow("no workspace yet") << false << true << true << false << true;
        // With an app shortcut changed, a running save blocks the three app sections and resetting
        // all.
        QTest::newRow("saving, app shortcuts changed") << true << false << true << false << false;
        // The same running save leaves resetting all possible when the changed shortcut is an
        // environment one, which is kept on this device.
        QTest::newRow("saving, only this computer's") << true << false << false << false << true;
    }
    void whatCanBeChanged()
    {
        QFETCH(bool, hasWorkspace);
        QFETCH(bool, savingIdle);
        QFETCH(bool, overrides);
        ShortcutPageInputs in;
        in.hasWorkspace = hasWorkspace;
        in.savingIdle = savingIdle;
        // An environment shortcut is changed in each case, so the page counts as customised even
        // where the overrides column is false.
        in.environment = {{"nextEnvironment", QStringLiteral("Ctrl+N")}};
        if (overrides)
            in.overrides = {{"logs", QStringLiteral("Mod+L")}};
        const ShortcutPage page = ShortcutSettingsModel::describe(in);
        // General, Agents and Workspace change together; the Environments section at index 3 stays
        // enabled in all four cases.
        for (int i = 0; i < 3; ++i)
            QTEST(page.sections.at(i).enabled, "appSections");
        QVERIFY(page.sections.at(3).enabled);
        QVERIFY(page.customised);
        QTEST(page.resetAllEnabled, "resetAll");
    }

    void recordedKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("stillRecording");

        // Taken from the model, so that these rows check when the sentence appears and not its
        // wording.
        const QString hold = ShortcutSettingsModel::holdText();
        QTest::newRow("a key alone") << "logs" << int(Qt::Key_K) << 0 << hold << true;
        QTest::newRow("shift only") << "logs" << int(Qt::Key_K) << int(Qt::ShiftModifier) << hold << true;
        QTest::newRow("ctrl shift") << "logs" << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                    << Shortcuts::workspaceSentence() << true;
        QTest::newRow("taken by the palette")
            << "agent1" << int(Qt::Key_K) << int(Qt::ControlModifier)
            << "Ctrl+K is already Command palette. Change or remove that one first." << true;
        // The clash check crosses sections: logs is a workspace shortcut, yet it is refused keys
        // that an environment action has by default.
        QTest::newRow("taken by an environment action")
            << "logs" << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier)
            << "Ctrl+Alt+E is already Switch environment. Change or remove that one first." << true;
        // Pressing Ctrl is the first half of a combination, so it gives no error and the recording
        // goes on.
        QTest::newRow("a modifier on its own") << "logs" << int(Qt::Key_Control) << int(Qt::ControlModifier) << ""
                                               << true;
        // Escape without modifiers ends the recording and leaves no error, where another key alone
        // would be refused.
        QTest::newRow("escape keeps it") << "logs" << int(Qt::Key_Escape) << 0 << "" << false;
    }
    void recordedKeys()
    {
        QFETCH(QString, action);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // A new model for each row, so no recording or error is carried over.
        ShortcutSettingsModel model;
        model.startRecording(action);
        QCOMPARE(model.recording(), action);
        // True in each case, as the key is used up by the recorder even when it is refused.
        QVERIFY(model.handleKey(key, modifiers));
        QTEST(model.error(), "error");
        QFETCH(bool, stillRecording);
        QCOMPARE(model.recording(), stillRecording ? action : QString());
    }

    // The window has no tie to the model, so a claimed event shows that the model sees keys sent
    // to other objects while it records.
    void recorderTakesEveryPressOnlyWhileRecording()
    {
        ShortcutSettingsModel model;
        QWindow window;
        // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes
        // the keys arrive as a plain key press instead.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
        // Events start out accepted, so without ignore() the check below could not tell whether
        // someone took it.
        override.ignore();
        QVERIFY(!QCoreApplication::sendEvent(&window, &override) || !override.isAccepted());

        model.startRecording(QStringLiteral("logs"));
        QKeyEvent claimed(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
        claimed.ignore();
        QVERIFY(QCoreApplication::sendEvent(&window, &claimed));
        QVERIFY(claimed.isAccepted());
        // K without modifiers reaches the recorder as a press and is refused with the same text as
        // in recordedKeys.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier);
        QVERIFY(QCoreApplication::sendEvent(&window, &press));
        QCOMPARE(model.error(), ShortcutSettingsModel::holdText());

        // A second click on the same key cap stops; the recorder lets go.
        model.startRecording(QStringLiteral("logs"));
        // Starting the action that is already being recorded turns recording off and also clears
        // the error left by the refused press.
        QVERIFY(model.recording().isEmpty());
        QVERIFY(model.error().isEmpty());
        QKeyEvent after(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
        after.ignore();
        QCoreApplication::sendEvent(&window, &after);
        QVERIFY(!after.isAccepted());
    }
};

// The last test makes a QWindow, which needs a GUI application. The class is declared in this
// .cpp, so its moc output is included after it.
OSTREL_TEST_MAIN(TestShortcutPage)
#include "tst_shortcut_page.moc"
