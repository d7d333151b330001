// The Workspace page's own keys: the shortcuts a page registers, the script
// that presses one in the page, which window key presses go to the page, and
// which haptics requests play.

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "commands/WorkspaceKeyForwarding.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"
#include "window/WorkspaceKeys.h"
#include "workspace/WorkspaceHaptics.h"

using namespace ostrel;
using namespace std::chrono_literals;

namespace {

// Gives an empty object for text that is not a JSON object, arrays included. That is why the array
// row below builds its value directly.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

QJsonObject entry(const QString& shortcut, const QString& label)
{
    return {{"shortcut", shortcut}, {"label", label}};
}

QJsonObject registration(const QJsonArray& entries)
{
    return {{"shortcuts", entries}};
}

// Fills in a press that may be forwarded: the window state exists and the press belongs to the
// same window. The remaining fields keep their defaults, so a row has to switch on only the
// condition it tests.
KeyForwardInputs pressOf(int key, Qt::KeyboardModifiers modifiers)
{
    KeyForwardInputs in;
    in.alive = true;
    in.sameWindow = true;
    in.qtKey = key;
    in.qtModifiers = int(modifiers);
    return in;
}

// Uses the origin both as the frame's reported origin and as the start of its address, so the two
// agree for an ordinary page.
WorkspaceBridgeFrame frameOf(const QString& origin, bool main = true)
{
    return {main, origin, QUrl(origin + QStringLiteral("/page"))};
}

} // namespace

// Lets the struct be used as a test data column. The macro specializes a Qt template and has to
// stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(ostrel::KeyForwardInputs)
Q_DECLARE_METATYPE(ostrel::WorkspaceBridgeFrame)

class TestWorkspaceKeys : public QObject {
    Q_OBJECT

private slots:
    // Registration is stricter than Shortcuts::normalize: both Mod and Shift must be present with
    // exactly this spelling, while their order and further modifiers are free.
    void entriesNeedCtrlShiftSpelledExactly_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<bool>("kept");

        QTest::newRow("canonical") << entry("Mod+Shift+K", "Board") << true;
        QTest::newRow("order is free") << entry("Shift+Mod+K", "Board") << true;
        QTest::newRow("more modifiers") << entry("Mod+Shift+Alt+K", "Board") << true;
        QTest::newRow("lower case") << entry("mod+shift+k", "Board") << false;
        QTest::newRow("no shift") << entry("Mod+K", "Board") << false;
        QTest::newRow("no label") << QJsonObject{{"shortcut", "Mod+Shift+K"}} << false;
        QTest::newRow("label not text") << QJsonObject{{"shortcut", "Mod+Shift+K"}, {"label", 3}} << false;
    }
    void entriesNeedCtrlShiftSpelledExactly()
    {
        // This local hides the entry() helper for the rest of the method, so the helper cannot be
        // called below.
        QFETCH(QJsonObject, entry);
        QFETCH(bool, kept);
        WorkspaceKeys keys;
        keys.receiveShortcuts(registration({entry}));
        // A kept shortcut is compared with the text the page sent, so "Shift+Mod+K" must stay as
        // written and not be put into canonical order.
        QCOMPARE(keys.named().size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(keys.named().first().shortcut, entry.value("shortcut").toString());
    }

    void listIsCappedCutAndUnique()
    {
        WorkspaceKeys keys;
        QJsonArray many;
        // All 150 texts differ, so it is the cap and not the removal of duplicates that stops the
        // list at 100. The first ones win, which makes "Entry 99" the last.
        for (int n = 0; n < 150; ++n)
            many.append(entry(QStringLiteral("Mod+Shift+F%1").arg(n), QStringLiteral("Entry %1").arg(n)));
        keys.receiveShortcuts(registration(many));
        QCOMPARE(keys.named().size(), 100);
        QCOMPARE(keys.named().last().label, QStringLiteral("Entry 99"));

        // 80 characters as the user sees them: a letter with its accent is one.
        const QString accented = QStringLiteral("e\u0301");
        // Each letter here is two QChars, so the label has 200 and the expected cut leaves 160.
        // Cutting at 80 QChars would leave only 40 letters. The call also shows that a new
        // registration replaces the old list.
        keys.receiveShortcuts(registration({entry("Mod+Shift+L", accented.repeated(100))}));
        QCOMPARE(keys.named().first().label, accented.repeated(80));

        // The same shortcut twice keeps the first, so palette entries stay apart.
        keys.receiveShortcuts(registration({entry("Mod+Shift+K", "First"), entry("Mod+Shift+J", "Other"),
                                            entry("Mod+Shift+K", "Second")}));
        QCOMPARE(keys.named(), (QList<WorkspaceShortcut>{{"Mod+Shift+K", "First"}, {"Mod+Shift+J", "Other"}}));
    }

    void malformedBodiesChangeNothing_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("not an object") << QJsonValue(QJsonArray{entry("Mod+Shift+Q", "Q")});
        QTest::newRow("empty object") << json("{}");
        QTest::newRow("no shortcuts") << json(R"({"keys": []})");
        QTest::newRow("shortcuts not a list") << json(R"({"shortcuts": {"shortcut": "Mod+Shift+Q"}})");
        // One item that is not an object spoils the whole list, so the well-formed Q before it
        // must not be registered either.
        QTest::newRow("not all objects") << json(R"({"shortcuts": [{"shortcut": "Mod+Shift+Q", "label": "Q"}, 1]})");
    }
    void malformedBodiesChangeNothing()
    {
        QFETCH(QJsonValue, body);
        WorkspaceKeys keys;
        keys.receiveShortcuts(registration({entry("Mod+Shift+K", "Board")}));
        // Created after the first registration, so that change is not counted and the malformed
        // body has to leave the count at zero.
        QSignalSpy changes(&keys, &WorkspaceKeys::namedChanged);
        keys.receiveShortcuts(body);
        QCOMPARE(keys.named().size(), 1);
        QCOMPARE(changes.count(), 0);

        // An empty list clears it.
        keys.receiveShortcuts(registration({}));
        QVERIFY(keys.named().isEmpty());
        // The one change comes from clearing the list, so an empty list is a valid body and is
        // announced, unlike an object without the list.
        QCOMPARE(changes.count(), 1);
    }

    void pressScriptCarriesTheEventAsJson()
    {
        // The key holds a quote, a closing bracket and a comment mark. Pasted into the script as
        // bare text it would end the argument early, so it shows that the event is passed as
        // escaped JSON.
        QJsonObject event{{"key", "\"');alert(1);//"}, {"code", "Quote"}, {"metaKey", true}};
        const QString script = WorkspaceKeys::pressScript(event);
        // The two guards make the script do nothing on a page that has not defined window.ostrel
        // or its press function, instead of raising an error there.
        const QString prefix = QStringLiteral("window.ostrel && window.ostrel.press && window.ostrel.press(");
        QVERIFY(script.startsWith(prefix));
        QVERIFY(script.endsWith(u')'));
        // With the prefix and the final bracket removed, what is left must parse as one JSON
        // object equal to the event.
        const QString argument = script.mid(prefix.size()).chopped(1);
        QCOMPARE(QJsonDocument::fromJson(argument.toUtf8()).object(), event);
    }

    void keysForwardedToThePage_data()
    {
        QTest::addColumn<KeyForwardInputs>("in");
        QTest::addColumn<QString>("text"); // empty: not forwarded

        const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("ctrl shift k") << pressOf(Qt::Key_K, ctrlShift) << "Mod+Shift+K";
        QTest::newRow("with alt") << pressOf(Qt::Key_K, ctrlShift | Qt::AltModifier) << "Mod+Alt+Shift+K";
        // The main key arrives as Key_Return but the page is given Enter, the same name the
        // shortcut texts use.
        QTest::newRow("return") << pressOf(Qt::Key_Return, ctrlShift) << "Mod+Shift+Enter";
        QTest::newRow("space") << pressOf(Qt::Key_Space, ctrlShift) << "Mod+Shift+Space";
        QTest::newRow("digit, as the shifted key") << pressOf(Qt::Key_Exclam, ctrlShift) << "Mod+Shift+1";
        // Ctrl+Shift alone does not send a key to the page. Z, Tab, the brackets and the arrows
        // are held back even with the right modifiers.
        QTest::newRow("z stays") << pressOf(Qt::Key_Z, ctrlShift) << "";
        // Qt reports Shift+Tab as Key_Backtab and a shifted bracket as Key_BraceLeft, so the
        // exclusions have to recognise the shifted forms.
        QTest::newRow("tab stays") << pressOf(Qt::Key_Backtab, ctrlShift) << "";
        QTest::newRow("bracket stays") << pressOf(Qt::Key_BraceLeft, ctrlShift) << "";
        QTest::newRow("arrow stays") << pressOf(Qt::Key_Up, ctrlShift) << "";
        QTest::newRow("ctrl only") << pressOf(Qt::Key_K, Qt::ControlModifier) << "";
        QTest::newRow("shift only") << pressOf(Qt::Key_K, Qt::ShiftModifier) << "";

        // Starts from Ctrl+Shift+K, which the first row shows is forwarded, and changes one field.
        // An empty result is then due to that field alone.
        auto with = [&](auto change) {
            KeyForwardInputs in = pressOf(Qt::Key_K, ctrlShift);
            change(in);
            return in;
        };
        QTest::newRow("web view has the focus") << with([](auto& in) { in.focusInWebView = true; }) << "";
        QTest::newRow("another window") << with([](auto& in) { in.sameWindow = false; }) << "";
        QTest::newRow("recording") << with([](auto& in) { in.recordingShortcut = true; }) << "";
        QTest::newRow("palette") << with([](auto& in) { in.paletteOpen = true; }) << "";
        QTest::newRow("switcher") << with([](auto& in) { in.environmentSwitcherOpen = true; }) << "";
        QTest::newRow("sheet") << with([](auto& in) { in.sheetOpen = true; }) << "";
        QTest::newRow("window state gone") << with([](auto& in) { in.alive = false; }) << "";
    }
    void keysForwardedToThePage()
    {
        QFETCH(KeyForwardInputs, in);
        QFETCH(QString, text);
        QCOMPARE(WorkspaceKeyForwarding::forwarded(in).value_or(QString()), text);
    }

    void hapticsOnlyFromTheWorkspacesMainFrame_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<WorkspaceBridgeFrame>("frame");
        QTest::addColumn<bool>("plays");

        const QString local = QStringLiteral("http://127.0.0.1:8800/");
        QTest::newRow("same origin") << local << frameOf("http://127.0.0.1:8800") << true;
        // Scheme and host are compared without regard to case, as in any web address.
        QTest::newRow("case of scheme and host") << "HTTP://Studio.Example:8800/" << frameOf("http://studio.example:8800")
                                                 << true;
        QTest::newRow("inner frame") << local << frameOf("http://127.0.0.1:8800", false) << false;
        QTest::newRow("other host") << local << frameOf("http://localhost:8800") << false;
        QTest::newRow("https") << local << frameOf("https://127.0.0.1:8800") << false;
        QTest::newRow("other port") << local << frameOf("http://127.0.0.1:8801") << false;
        // An https address without a port means 443, so writing the port out must not make the
        // origins differ.
        QTest::newRow("default port written") << "https://studio.example/" << frameOf("https://studio.example:443")
                                              << true;
        // The text "null" is what browsers report for an origin that cannot be named, and it must
        // never match a workspace.
        QTest::newRow("opaque origin") << local << frameOf("null") << false;
        QTest::newRow("nothing loaded") << "" << frameOf("http://127.0.0.1:8800") << false;
    }
    void hapticsOnlyFromTheWorkspacesMainFrame()
    {
        QFETCH(QString, workspace);
        QFETCH(WorkspaceBridgeFrame, frame);
        QFETCH(bool, plays);
        // An empty column means no workspace is shown at all, which is passed as no value and not
        // as an empty address.
        const std::optional<QUrl> shown = workspace.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(workspace));
        QCOMPARE(WorkspaceHaptics::fromWorkspaceMainFrame(frame, shown), plays);
    }

    void hapticsKindsAndPace()
    {
        test::FakeScheduler clock;
        // The clock moves only when told to, so the pace steps below are exact and need no
        // waiting.
        clock.advance(5s);
        WorkspaceHaptics haptics([] { return std::optional<QUrl>(QUrl("http://127.0.0.1:8800/")); }, clock);
        QSignalSpy played(&haptics, &WorkspaceHaptics::performed);
        const WorkspaceBridgeFrame frame = frameOf("http://127.0.0.1:8800");

        // A body that is not an object, a kind in the wrong case, a kind that is not text and a
        // missing kind are all ignored. They do not use up the pace either, since the selection
        // request right after them plays at the same clock time.
        for (const QJsonValue& body : {QJsonValue(QJsonArray()), json(R"({"kind": "Tap"})"), json(R"({"kind": 1})"),
                                       json(R"({"other": "tap"})")})
            haptics.play(body, frame);
        QCOMPARE(played.count(), 0);

        haptics.play(json(R"({"kind": "selection"})"), frame);
        QCOMPARE(played.count(), 1);
        QCOMPARE(played.last().first().toInt(), int(WorkspaceHaptics::Pattern::alignment));
        // Too soon: dropped, and the next allowed time stays where it was.
        clock.advance(30ms);
        haptics.play(json(R"({"kind": "tap"})"), frame);
        QCOMPARE(played.count(), 1);
        // Selection played at 5.000 s, tap was dropped at 5.030 and warning plays at 5.050. If the
        // dropped tap had restarted the wait, warning would come only 20 ms after it and be
        // dropped too, since even 30 ms is too short.
        clock.advance(20ms);
        haptics.play(json(R"({"kind": "warning"})"), frame);
        QCOMPARE(played.count(), 2);
        QCOMPARE(played.last().first().toInt(), int(WorkspaceHaptics::Pattern::levelChange));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWorkspaceKeys)
#include "tst_workspacekeys.moc"
