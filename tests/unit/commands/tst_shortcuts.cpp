/*
 * Checks the shortcut functions as a chain over plain text: written text is split and normalized
 * to one canonical form, which is then turned into display text, a Qt key sequence or a page
 * event, while key presses are turned back into the same form. On top of that, action tables,
 * default shortcuts and user overrides are merged into bindings, and overrides are validated
 * before use. Most checks are table driven: Qt Test runs a slot once for each row its _data slot
 * adds. An empty text in an expected column usually stands for no shortcut or no error, and each
 * _data slot decides which.
 */
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include "window/Shortcuts.h"
#include "support/TestMain.h"

using namespace ostrel;
namespace Sc = ostrel::Shortcuts;

namespace {

using ShortcutMap = Sc::Map;
// Plays two parts: the expected result where a function finds no shortcut, and a map value that
// takes an action's shortcut away. A key that is absent from a map means something else, namely
// that the default applies.
const std::optional<QString> kNoShortcut;

// The uuid text must be well formed, because QUuid::fromString gives a null id for text it cannot
// parse.
SavedEnvironment shortcutEnvironment(const QString& uuid, const QString& name)
{
    return SavedEnvironment{QUuid::fromString(uuid), name, QUrl(QStringLiteral("http://127.0.0.1:8800")), {}};
}

// Lower case on purpose. Action ids carry the uuid in upper case, so tests call toUpper() where
// they want a matching id and use this text as it stands where they want one that differs only in
// case.
const QString kShortcutHome = QStringLiteral("6f1c2b9e-3d4a-4e5f-8a7b-9c0d1e2f3a4b");

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT

private slots:
    void tables()
    {
        // The counts and positions pin the table, so adding, removing or moving an action means
        // changing them here. The order matters beyond display, because validateOverrides reports
        // the first error in table order.
        QCOMPARE(Sc::actions().size(), 24);
        QCOMPARE(Sc::actions().first().id, QStringLiteral("palette"));
        QCOMPARE(Sc::actions()[14].id, QStringLiteral("agent10"));
        QCOMPARE(Sc::defaults().size(), 13);
        QCOMPARE(Sc::defaults().value("agent10"), QStringLiteral("Mod+0"));
        QCOMPARE(Sc::namedKeys().size(), 26);
        QCOMPARE(Sc::label("palette"), QStringLiteral("Command palette"));
        // An id with no entry in the table comes back as its own label, so a caller gets text to
        // show in either case.
        QCOMPARE(Sc::label("environment:abc"), QStringLiteral("environment:abc"));
        // This default belongs to an environment action and is not among defaults(). If it were,
        // the app bindings would already hold Mod+Alt+E and environmentBindings would make
        // switchEnvironment yield to them even with no overrides.
        QCOMPARE(Sc::defaultShortcut("switchEnvironment"), std::optional(QStringLiteral("Mod+Alt+E")));
        // An action can be in the table without a default: logs accepts an override in appBindings
        // below, yet has nothing to fall back on.
        QCOMPARE(Sc::defaultShortcut("logs"), kNoShortcut);
    }

    // Splitting only takes the text apart. It does not judge names, change case or demand a key,
    // which is left to normalize.
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("modifiers");
        QTest::addColumn<QString>("key");
        QTest::newRow("plus alone") << "+" << QStringList{} << "+";
        // Plus is both the separator and a possible key. In "Mod++" the first plus separates and
        // the second is the key, while "Mod+" has a separator with nothing after it and so gives
        // an empty key.
        QTest::newRow("mod plus plus") << "Mod++" << QStringList{"Mod"} << "+";
        QTest::newRow("empty key") << "Mod+" << QStringList{"Mod"} << "";
        QTest::newRow("key only") << "K" << QStringList{} << "K";
        QTest::newRow("case kept") << "cmd+shift+k" << QStringList{"cmd", "shift"} << "k";
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, modifiers);
        QFETCH(QString, key);
        // The extra parentheses are needed because the preprocessor would otherwise take the comma
        // inside the braces as the start of another macro argument.
        QCOMPARE(Sc::split(text), (Sc::Parts{modifiers, key}));
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical"); // empty: not a shortcut
        // Names are matched without regard to case and aliases fold together: cmd, command and
        // meta become Mod, option becomes Alt, control becomes Ctrl. A letter key is raised to
        // upper case.
        QTest::newRow("cmd shift k") << "cmd+shift+k" << "Mod+Shift+K";
        QTest::newRow("option command e") << "Option+Command+e" << "Mod+Alt+E";
        QTest::newRow("control arrowup") << "control+arrowup" << "Ctrl+ArrowUp";
        QTest::newRow("mod f12") << "mod+f12" << "Mod+F12";
        QTest::newRow("alt space") << "Alt+space" << "Alt+Space";
        QTest::newRow("mod plus") << "Mod++" << "Mod++";
        QTest::newRow("mod shift plus") << "Mod+Shift++" << "Mod+Shift++";
        QTest::newRow("mod comma") << "Mod+," << "Mod+,";
        QTest::newRow("meta is mod") << "meta+k" << "Mod+K";
        QTest::newRow("already canonical") << "Mod+Ctrl+Alt+Shift+Delete" << "Mod+Ctrl+Alt+Shift+Delete";
        // Canonical order is Mod, Ctrl, Alt, Shift, then the key. With one spelling for each
        // combination, clashes can be found by comparing texts.
        QTest::newRow("order fixed") << "Shift+Alt+Ctrl+Mod+x" << "Mod+Ctrl+Alt+Shift+X";
        // A shortcut needs Mod, Ctrl or Alt. Shift alone is not enough, since Shift+K is what
        // typing a capital letter produces.
        QTest::newRow("K") << "K" << "";
        QTest::newRow("Shift+K") << "Shift+K" << "";
        QTest::newRow("Mod+") << "Mod+" << "";
        QTest::newRow("+") << "+" << "";
        QTest::newRow("++") << "++" << "";
        // Cmd is an alias of Mod, so this names the same modifier twice and is refused instead of
        // being reduced to Mod+K.
        QTest::newRow("Mod+Cmd+K") << "Mod+Cmd+K" << "";
        // Only the last part can be the key, so K would have to be a modifier here, and it is not
        // one.
        QTest::newRow("Mod+K+L") << "Mod+K+L" << "";
        // Blanks are not trimmed, so "Mod " is not recognised as Mod.
        QTest::newRow("Mod + K") << "Mod + K" << "";
        // Esc is how displayText shows the key, but the name read here is Escape. In the same way
        // a comma is written as the character and a space as the word Space.
        QTest::newRow("Mod+Esc") << "Mod+Esc" << "";
        QTest::newRow("Mod+Comma") << "Mod+Comma" << "";
        QTest::newRow("space as key") << "Mod+ " << "";
        QTest::newRow("glyph modifier") << "\u2318+K" << "";
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QCOMPARE(Sc::normalize(text), canonical.isEmpty() ? kNoShortcut : std::optional(canonical));
    }

    // Linux names: Mod is Ctrl, Ctrl is Super.
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mod shift k") << "Mod+Shift+K" << "Ctrl+Shift+K";
        QTest::newRow("mod alt e") << "Mod+Alt+E" << "Ctrl+Alt+E";
        QTest::newRow("mod comma") << "Mod+," << "Ctrl+,";
        // Shown text must not be read back as a shortcut: "Ctrl+Space" is shown as "Super+Space",
        // and a shown "Ctrl+K" would be taken for Super+K because the canonical name for the
        // Control key is Mod.
        QTest::newRow("ctrl is super") << "Ctrl+Space" << "Super+Space";
        QTest::newRow("arrow") << "Mod+ArrowUp" << "Ctrl+Up";
        QTest::newRow("f5") << "Mod+F5" << "Ctrl+F5";
        QTest::newRow("all four") << "Mod+Ctrl+Alt+Shift+Delete" << "Ctrl+Super+Alt+Shift+Delete";
        QTest::newRow("escape") << "Alt+Escape" << "Alt+Esc";
        QTest::newRow("page down") << "Mod+PageDown" << "Ctrl+Page Down";
        QTest::newRow("plus key") << "Mod++" << "Ctrl++";
        // No aliases are resolved here. The unknown modifier cmd is left out and the key keeps its
        // case, so text has to be normalized first or the user sees a bare "k".
        QTest::newRow("only exact names") << "cmd+k" << "k";
    }
    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Sc::displayText(text), shown);
    }

    void keySequence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sequence"); // empty: kNoShortcut
        QTest::newRow("mod k") << "Mod+K" << "Ctrl+K";
        // Qt's sequence text calls the Super key Meta, while displayText calls it Super. The two
        // outputs are therefore not interchangeable.
        QTest::newRow("ctrl is meta") << "Ctrl+Alt+E" << "Meta+Alt+E";
        QTest::newRow("comma") << "Mod+," << "Ctrl+,";
        QTest::newRow("backspace") << "Mod+Backspace" << "Ctrl+Backspace";
        // Qt names the main key Return and keeps Enter for the keypad, so the canonical Enter has
        // to be translated.
        QTest::newRow("enter") << "Mod+Shift+Enter" << "Ctrl+Shift+Return";
        QTest::newRow("page up") << "Alt+PageUp" << "Alt+PgUp";
        // Function keys normalize and display without trouble but have no sequence here, so a
        // caller must handle an empty result even for a valid shortcut.
        QTest::newRow("f5 has kNoShortcut") << "Mod+F5" << "";
        QTest::newRow("unknown name") << "Mod+Comma" << "";
    }
    void keySequence()
    {
        QFETCH(QString, text);
        QFETCH(QString, sequence);
        QCOMPARE(Sc::keySequence(text), sequence.isEmpty() ? kNoShortcut : std::optional(sequence));
    }

    void pageEvent_data()
    {
        // There is no column for Shift, because the event does not carry it. All rows hold Shift,
        // and the size check in pageEvent() makes sure no sixth field appears.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("meta");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("alt");
        // Mod becomes metaKey, not ctrlKey, although Mod is the Control key on Linux. The key
        // stays in lower case even with Shift held, and code names the physical key.
        QTest::newRow("letter") << "Mod+Shift+K" << "k" << "KeyK" << true << false << false;
        QTest::newRow("digit") << "Mod+Shift+1" << "1" << "Digit1" << true << false << false;
        QTest::newRow("comma") << "Mod+Shift+," << "," << "Comma" << true << false << false;
        QTest::newRow("space") << "Mod+Shift+Space" << " " << "Space" << true << false << false;
        QTest::newRow("arrow") << "Mod+Shift+ArrowUp" << "ArrowUp" << "ArrowUp" << true << false << false;
        // The canonical Ctrl is what sets ctrlKey, so a shortcut with both Mod and Ctrl sets both
        // fields.
        QTest::newRow("alt and ctrl") << "Mod+Ctrl+Alt+Shift+Enter" << "Enter" << "Enter" << true << true << true;
    }
    void pageEvent()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, code);
        QFETCH(bool, meta);
        QFETCH(bool, ctrl);
        QFETCH(bool, alt);
        const QJsonObject event = Sc::pageEvent(text);
        QCOMPARE(event.size(), 5);
        QCOMPARE(event["key"].toString(), key);
        QCOMPARE(event["code"].toString(), code);
        QCOMPARE(event["metaKey"].toBool(), meta);
        QCOMPARE(event["ctrlKey"].toBool(), ctrl);
        QCOMPARE(event["altKey"].toBool(), alt);
    }

    void keyPresses_data()
    {
        // Key and modifiers travel as plain ints, which is how textFromKeyEvent takes them and
        // spares declaring a metatype for the Qt flags.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text"); // empty: kNoShortcut
        QTest::newRow("ctrl space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << "Mod+Space";
        // With Shift held Qt reports the shifted symbol. Key_Exclam is mapped back to the digit,
        // which gives Mod+Shift+1 and agrees with the text a user would write.
        QTest::newRow("ctrl shift 1 arrives as !") << int(Qt::Key_Exclam) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                                  << "Mod+Shift+1";
        // Without Shift the symbol was produced by a key of its own, so it is kept and not turned
        // into 1.
        QTest::newRow("! without shift") << int(Qt::Key_Exclam) << int(Qt::ControlModifier) << "Mod+!";
        QTest::newRow("shift only") << int(Qt::Key_K) << int(Qt::ShiftModifier) << "";
        QTest::newRow("super up") << int(Qt::Key_Up) << int(Qt::MetaModifier) << "Ctrl+ArrowUp";
        // Qt::Key_Enter is the keypad key and Qt::Key_Return the main one. Both end up as Enter,
        // so one shortcut serves both.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::AltModifier) << "Alt+Enter";
        QTest::newRow("ctrl alt e") << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << "Mod+Alt+E";
        QTest::newRow("f12") << int(Qt::Key_F12) << int(Qt::ControlModifier) << "Mod+F12";
        // Pressing Control by itself arrives as a key event with its own modifier set. It must
        // give no text, or a recorder would finish before the real key is pressed.
        QTest::newRow("a modifier alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "";
    }
    void keyPresses()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QCOMPARE(Sc::textFromKeyEvent(key, modifiers), text.isEmpty() ? kNoShortcut : std::optional(text));
    }

    // A modifier flag is set here, so it is the missing key alone that prevents a text.
    void emptyKeyMakesNoText() { QCOMPARE(Sc::makeText(QString(), true, false, false, false), kNoShortcut); }

    void environmentActions()
    {
        // Three actions exist with no saved environment. Each saved one is appended after them, so
        // the first lands at index 3.
        QCOMPARE(Sc::environmentActions({}).size(), 3);
        const auto actions = Sc::environmentActions({shortcutEnvironment(kShortcutHome, "Home")});
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[3].id, QStringLiteral("environment:") + kShortcutHome.toUpper());
        QCOMPARE(actions[3].label, QStringLiteral("Go to Home"));
        // The check looks at the form of the id only: a uuid in either case passes without being
        // looked up among the saved environments, while "abc" fails because it is not a uuid.
        QVERIFY(Sc::isEnvironmentAction("environment:" + kShortcutHome));
        QVERIFY(!Sc::isEnvironmentAction("environment:abc"));
        QVERIFY(Sc::isEnvironmentAction("nextEnvironment"));
        QVERIFY(!Sc::isEnvironmentAction("palette"));
    }

    void appBindings()
    {
        QCOMPARE(Sc::appBindings({}), Sc::defaults());
        // One entry for each kind of override: null removes a default, a text sets one where none
        // existed, and an unknown id is skipped silently. Reporting unknown ids is left to
        // validateOverrides.
        const auto bindings = Sc::appBindings(ShortcutMap{{"palette", kNoShortcut}, {"logs", "Mod+L"}, {"nope", "Mod+N"}});
        QVERIFY(!bindings.contains("palette"));
        QCOMPARE(bindings.value("logs"), QStringLiteral("Mod+L"));
        QVERIFY(!bindings.contains("nope"));
    }

    void validateOverrides_data()
    {
        QTest::addColumn<ShortcutMap>("overrides");
        QTest::addColumn<ShortcutMap>("cleaned");
        // An empty error means the row must succeed with the cleaned map. Where an error is given,
        // the cleaned column is not compared.
        QTest::addColumn<QString>("error");
        // Palette has Mod+K by default, so agent1 cannot take it. Messages use the displayed form,
        // which is why Mod+K reads Ctrl+K.
        QTest::newRow("taken by an earlier action")
            << ShortcutMap{{"agent1", "Mod+K"}} << ShortcutMap{}
            << QStringLiteral("Ctrl+K is already Command palette. Change or remove that one first.");
        // Clashes are judged on the state after all overrides apply, so giving up Mod+K and
        // reusing it can be done in one map.
        QTest::newRow("freed first") << ShortcutMap{{"palette", kNoShortcut}, {"agent1", "Mod+K"}}
                                     << ShortcutMap{{"palette", kNoShortcut}, {"agent1", "Mod+K"}} << QString();
        // Text is normalized before it is compared with the default: cmd+k becomes Mod+K, equals
        // the default and need not be stored.
        QTest::newRow("equal to default dropped") << ShortcutMap{{"palette", "cmd+k"}} << ShortcutMap{} << QString();
        QTest::newRow("kept canonical") << ShortcutMap{{"palette", "mod+j"}} << ShortcutMap{{"palette", "Mod+J"}} << QString();
        // Null is stored only where there is a default to suppress. Usage has one, so its null
        // must survive or the default would return.
        QTest::newRow("null without default dropped") << ShortcutMap{{"logs", kNoShortcut}} << ShortcutMap{} << QString();
        QTest::newRow("null with default kept") << ShortcutMap{{"usage", kNoShortcut}} << ShortcutMap{{"usage", kNoShortcut}} << QString();
        QTest::newRow("search is not an action")
            << ShortcutMap{{"searchChat", "Mod+G"}} << ShortcutMap{} << QStringLiteral("There is no shortcut called searchChat.");
        QTest::newRow("unknown null") << ShortcutMap{{"nothing", kNoShortcut}} << ShortcutMap{}
                                      << QStringLiteral("There is no shortcut called nothing.");
        // Any shortcut with both Mod and Shift is left to the Workspace page, so a well-formed
        // text can still be refused.
        QTest::newRow("ctrl shift kept for the workspace")
            << ShortcutMap{{"stop", "Mod+Shift+S"}} << ShortcutMap{}
            << QStringLiteral("Ctrl+Shift shortcuts are kept for the Workspace. Choose another.");
        QTest::newRow("not understood")
            << ShortcutMap{{"stop", "Shift+S"}} << ShortcutMap{}
            << QStringLiteral("Shift+S is not a shortcut Ostrel understands. Use Ctrl, Super or Alt with a key.");
        // Checked in the table's order, not the map's: "stop" comes before
        // "toggleView" although "aaa" and "reload" sort earlier.
        QTest::newRow("first error in table order")
            << ShortcutMap{{"aaa", "Mod+A"}, {"toggleView", "Shift+T"}, {"stop", "Mod+Shift+S"}, {"reload", "nonsense"}}
            << ShortcutMap{} << QStringLiteral("Ctrl+Shift shortcuts are kept for the Workspace. Choose another.");
        // Here aaa sorts first and is unknown, yet the bad text for reload is reported, since the
        // table is walked before leftover ids.
        QTest::newRow("unknown ids after known ones")
            << ShortcutMap{{"aaa", "Mod+A"}, {"reload", "nonsense"}} << ShortcutMap{}
            << QStringLiteral("nonsense is not a shortcut Ostrel understands. Use Ctrl, Super or Alt with a key.");
    }
    void validateOverrides()
    {
        QFETCH(ShortcutMap, overrides);
        QFETCH(ShortcutMap, cleaned);
        QFETCH(QString, error);
        const auto result = Sc::validateOverrides(overrides);
        if (error.isEmpty()) {
            // The message argument may be evaluated even when the check passes, so error() is read
            // only on a failed result.
            QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().message));
            QCOMPARE(result.value(), cleaned);
        } else {
            QVERIFY(!result.ok());
            QCOMPARE(result.error().message, error);
        }
    }

    void validateEnvironmentShortcuts_data()
    {
        const QString home = QStringLiteral("environment:") + kShortcutHome.toUpper();
        QTest::addColumn<ShortcutMap>("map");
        QTest::addColumn<ShortcutMap>("appOverrides");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<ShortcutMap>("cleaned");
        QTest::addColumn<QString>("error");
        QTest::newRow("saved environment kept") << ShortcutMap{{home, "Ctrl+1"}} << ShortcutMap{} << QString()
                                                << ShortcutMap{{home, "Ctrl+1"}} << QString();
        // The id is well formed but matches no saved environment, as ids are compared exactly and
        // saved ones use upper case. It is dropped without an error, just like the id of a removed
        // environment. Only a malformed id is an error.
        QTest::newRow("lower-case uuid dropped")
            << ShortcutMap{{"environment:" + kShortcutHome, "Ctrl+1"}} << ShortcutMap{} << QString() << ShortcutMap{} << QString();
        QTest::newRow("removed environment dropped")
            << ShortcutMap{{"environment:00000000-0000-4000-8000-000000000001", "Ctrl+1"}} << ShortcutMap{} << QString() << ShortcutMap{}
            << QString();
        QTest::newRow("malformed id")
            << ShortcutMap{{"environment:xyz", "Ctrl+1"}} << ShortcutMap{} << QString() << ShortcutMap{}
            << QStringLiteral("There is no shortcut called environment:xyz.");
        // Both settings and the default of switchEnvironment want Mod+Alt+E. The default gives way
        // quietly, so an app shortcut can be changed without touching this map.
        QTest::newRow("default yields to an app binding")
            << ShortcutMap{} << ShortcutMap{{"settings", "Mod+Alt+E"}} << QString() << ShortcutMap{} << QString();
        // The same clash is an error once switchEnvironment is named as the action being edited,
        // because the user would otherwise choose a shortcut that never takes effect.
        QTest::newRow("edited default does not yield")
            << ShortcutMap{} << ShortcutMap{{"settings", "Mod+Alt+E"}} << "switchEnvironment" << ShortcutMap{}
            << QStringLiteral("Ctrl+Alt+E is already Settings. Change or remove that one first.");
        // Environment actions are checked against each other as well as against app bindings, and
        // the later one in order is refused.
        QTest::newRow("two environment actions share")
            << ShortcutMap{{"nextEnvironment", "Ctrl+N"}, {"previousEnvironment", "Ctrl+N"}} << ShortcutMap{} << QString() << ShortcutMap{}
            << QStringLiteral("Super+N is already Next environment. Change or remove that one first.");
        QTest::newRow("null with default kept") << ShortcutMap{{"switchEnvironment", kNoShortcut}} << ShortcutMap{} << QString()
                                                << ShortcutMap{{"switchEnvironment", kNoShortcut}} << QString();
        QTest::newRow("null without default dropped")
            << ShortcutMap{{"nextEnvironment", kNoShortcut}} << ShortcutMap{} << QString() << ShortcutMap{} << QString();
        QTest::newRow("default text dropped")
            << ShortcutMap{{"switchEnvironment", "alt+mod+e"}} << ShortcutMap{} << QString() << ShortcutMap{} << QString();
        // Only defaults yield. An entry written in the map clashes even when no action is being
        // edited.
        QTest::newRow("explicit entry equal to an app binding")
            << ShortcutMap{{"nextEnvironment", "Mod+K"}} << ShortcutMap{} << QString() << ShortcutMap{}
            << QStringLiteral("Ctrl+K is already Command palette. Change or remove that one first.");
    }
    void validateEnvironmentShortcuts()
    {
        QFETCH(ShortcutMap, map);
        QFETCH(ShortcutMap, appOverrides);
        QFETCH(QString, edited);
        QFETCH(ShortcutMap, cleaned);
        QFETCH(QString, error);
        const auto result = Sc::validateEnvironmentShortcuts(map, {shortcutEnvironment(kShortcutHome, "Home")},
                                                            Sc::appBindings(appOverrides),
                                                            edited.isEmpty() ? kNoShortcut : std::optional(edited));
        if (error.isEmpty()) {
            QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().message));
            QCOMPARE(result.value(), cleaned);
        } else {
            QVERIFY(!result.ok());
            QCOMPARE(result.error().message, error);
        }
    }

    void environmentBindings()
    {
        const auto app = Sc::appBindings(ShortcutMap{{"settings", "Mod+Alt+E"}});
        const auto list = QList<SavedEnvironment>{shortcutEnvironment(kShortcutHome, "Home")};
        // The app's texts decide whether a default is visible: with settings on Mod+Alt+E it is
        // hidden, and with the app's own defaults it is back.
        QVERIFY(!Sc::environmentBindings({}, list, Sc::texts(app)).contains("switchEnvironment"));
        QCOMPARE(Sc::environmentBindings({}, list, Sc::texts(Sc::appBindings({}))).value("switchEnvironment"),
                 QStringLiteral("Mod+Alt+E"));
        // An explicit entry shows even where an app binding has the text.
        QCOMPARE(Sc::environmentBindings(ShortcutMap{{"nextEnvironment", "Mod+Alt+E"}}, list, Sc::texts(app))
                     .value("nextEnvironment"),
                 QStringLiteral("Mod+Alt+E"));
        // The list of app texts is empty, so the null entry alone removes the default.
        QVERIFY(!Sc::environmentBindings(ShortcutMap{{"switchEnvironment", kNoShortcut}}, list, {}).contains("switchEnvironment"));
    }
};

OSTREL_TEST_APPLESS_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
