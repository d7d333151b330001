/*
 * Drives the window's state object through its setters and checks three kinds of result: the
 * values read back, how often the change signals fire, and what reaches the stored settings. An
 * AppUI reads its layout from a Defaults object when it is built and writes layout changes back to
 * it, so two AppUI objects built one after the other over the same Defaults show what outlives the
 * first. Sheets and overlays are not carried over that way. The Defaults in use is renewed before
 * a test and cleared after it, except that the dragging test opens another one on the same folder
 * to count file writes.
 */
#include <QAtomicInt>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "settings/Defaults.h"
#include "window/AppUI.h"
#include "support/FreshDefaults.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestAppUI : public QObject {
    Q_OBJECT

    test::FreshDefaults m_defaults;

    // Looked up at each call, since init() renews what m_defaults holds; don't keep the reference
    // beyond one test.
    Defaults& defaults() { return *m_defaults; }

private slots:
    // Qt Test calls this before each test function and also before each data row, so one showPane
    // row can't see the flags stored by the row before it.
    void init() { m_defaults.renew(); }
    void cleanup() { m_defaults.clear(); }

    void freshStateWithNothingStored()
    {
        AppUI ui(defaults());
        // These starting values matter further down: 400 is the equal write in the next layout
        // test, and 208 is what an unusable stored rail width falls back to.
        QCOMPARE(ui.layout()->chatWidth(), 400.0);
        QCOMPARE(ui.layout()->railWidth(), 208.0);
        QVERIFY(!ui.layout()->chatHidden());
        QVERIFY(!ui.layout()->workspaceHidden());
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Chat);
        QCOMPARE(ui.sheets()->kind(), WindowSheets::SheetKind::None);
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::None);
    }

    void storedValuesAreReadWhenTheyHaveTheRightType()
    {
        defaults().set(QStringLiteral("ostrel.chatWidth"), 520.0);
        // A number stored as text is not converted. The rail keeps its 208 instead of becoming
        // 300, and the text "yes" below likewise leaves the workspace shown.
        defaults().set(QStringLiteral("ostrel.railWidth"), QStringLiteral("300"));
        defaults().set(QStringLiteral("ostrel.chatHidden"), true);
        defaults().set(QStringLiteral("ostrel.workspaceHidden"), QStringLiteral("yes"));
        AppUI ui(defaults());
        QCOMPARE(ui.layout()->chatWidth(), 520.0);
        QCOMPARE(ui.layout()->railWidth(), 208.0);
        QVERIFY(ui.layout()->chatHidden());
        QVERIFY(!ui.layout()->workspaceHidden());
    }

    void layoutValuesAreWrittenOnEveryWriteAndOutliveTheObject()
    {
        {
            // The inner scope destroys this object before the next one is built, so the values
            // below can only have travelled through the shared Defaults.
            AppUI ui(defaults());
            QSignalSpy spy(ui.layout(), &WindowLayout::chatWidthChanged);
            // 400 is already the current width, so no signal fires, yet the key must exist
            // afterwards. The equality check guards the notification and not the write to the
            // settings.
            ui.layout()->setChatWidth(400);
            QCOMPARE(spy.count(), 0);
            QCOMPARE(defaults().get<double>(QStringLiteral("ostrel.chatWidth")), std::optional<double>(400));
            ui.layout()->setRailWidth(250);
            ui.layout()->setWorkspaceHidden(true);
            // Opened only to show that a sheet is not stored: the next object starts with None
            // although this one ended with Settings.
            ui.sheets()->show(WindowSheets::SheetKind::Settings);
        }
        // What a new object (the next environment) starts with.
        AppUI next(defaults());
        QCOMPARE(next.layout()->railWidth(), 250.0);
        QVERIFY(next.layout()->workspaceHidden());
        QCOMPARE(next.sheets()->kind(), WindowSheets::SheetKind::None);
        // The second Defaults reads the folder on its own, so pending writes have to end before it
        // is built.
        defaults().flush();
        Defaults reread(QString::fromLatin1(Defaults::appDomain), {}, m_defaults.folder());
        QCOMPARE(reread.get<double>(QStringLiteral("ostrel.railWidth")), std::optional<double>(250));
    }

    void draggingPanesWritesTheFileOnceAndNeverOnTheWindowThread()
    {
        // The test body plays the part of the window's code, so the thread it runs on is the one
        // that must never do the writing.
        QThread* window = QThread::currentThread();
        // Atomic because the writer below is expected to run on another thread while this one
        // reads the counts.
        QAtomicInt writes;
        QAtomicInt onWindowThread;
        // The writer captures the counters and the thread pointer by reference, so they are
        // declared before this object and are destroyed after it. It hands the bytes on to
        // Defaults::writeFile, so a real file exists for the reread at the end.
        Defaults counted(QString::fromLatin1(Defaults::appDomain), {}, m_defaults.folder(),
                         [&](const QString& path, const QByteArray& bytes) {
                             writes.ref();
                             if (QThread::currentThread() == window)
                                 onWindowThread.ref();
                             return Defaults::writeFile(path, bytes);
                         });
        AppUI ui(counted);
        // Two hundred setter calls without a return to the event loop. The last step leaves 400 +
        // 100 = 500 and 200 + 100 = 300, the only values that the file has to hold.
        for (int step = 1; step <= 100; ++step) {
            ui.layout()->setChatWidth(400 + step);
            ui.layout()->setRailWidth(200 + step);
        }
        QCOMPARE(writes.loadRelaxed(), 0); // nothing waited for the disk
        // QTRY_COMPARE keeps processing events while it waits, which a plain QCOMPARE would not
        // do, so deferred work gets its chance to start.
        QTRY_COMPARE(writes.loadRelaxed(), 1);
        counted.flush(); // every queued write has ended
        // Compared again after the flush, because a second write still in the queue would have
        // passed the check above and would show here as 2.
        QCOMPARE(writes.loadRelaxed(), 1);
        QCOMPARE(onWindowThread.loadRelaxed(), 0);

        Defaults reread(QString::fromLatin1(Defaults::appDomain), {}, m_defaults.folder());
        QCOMPARE(reread.get<double>(QStringLiteral("ostrel.chatWidth")), std::optional<double>(500));
        QCOMPARE(reread.get<double>(QStringLiteral("ostrel.railWidth")), std::optional<double>(300));
    }

    void equalWritesNotifyNobodyAndNaNAlwaysDoes()
    {
        AppUI ui(defaults());
        QSignalSpy rail(ui.layout(), &WindowLayout::railOpenChanged);
        QSignalSpy width(ui.layout(), &WindowLayout::widthChanged);
        QSignalSpy chat(ui.layout(), &WindowLayout::chatWidthChanged);
        // False and 0 are what a new object starts with, so both calls are equal writes and
        // neither may notify.
        ui.layout()->setRailOpen(false);
        ui.layout()->setWidth(0);
        QCOMPARE(rail.count(), 0);
        QCOMPARE(width.count(), 0);
        // NaN differs from itself, so a comparison of old and new value finds a change even when
        // NaN replaces NaN. Two calls therefore give two signals.
        ui.layout()->setChatWidth(std::nan(""));
        ui.layout()->setChatWidth(std::nan(""));
        QCOMPARE(chat.count(), 2);
    }

    void showSheetClosesTheOverlays()
    {
        AppUI ui(defaults());
        ui.layout()->setRailOpen(true);
        ui.sheets()->setPaletteOpen(true);
        ui.sheets()->setEnvironmentSwitcherOpen(true);
        // Made after the overlays are opened and before the first show(), so it counts show()
        // calls only.
        QSignalSpy sheet(ui.sheets(), &WindowSheets::sheetChanged);
        ui.sheets()->show(WindowSheets::SheetKind::Usage);
        QVERIFY(!ui.layout()->railOpen() && !ui.sheets()->paletteOpen() && !ui.sheets()->environmentSwitcherOpen());
        QCOMPARE(ui.sheets()->identifier(), QStringLiteral("usage"));

        ui.layout()->setRailOpen(true);
        ui.sheets()->setPaletteOpen(true);
        // None goes through the same path as a real sheet: it clears the sheet and closes the
        // overlays too.
        ui.sheets()->show(WindowSheets::SheetKind::None);
        QVERIFY(!ui.sheets()->sheet().has_value());
        QVERIFY(!ui.layout()->railOpen() && !ui.sheets()->paletteOpen());
        // Showing the same sheet again still notifies.
        ui.sheets()->show(WindowSheets::SheetKind::None);
        // Usage, None and None again make three. Unlike the layout setters, show() has no equality
        // check.
        QCOMPARE(sheet.count(), 3);
    }

    void closeSheetWritesOnlyWhenASheetIsOpen()
    {
        AppUI ui(defaults());
        ui.layout()->setRailOpen(true);
        QSignalSpy sheet(ui.sheets(), &WindowSheets::sheetChanged);
        // With nothing open, close() must not behave like show(None), which would notify and also
        // close the rail opened above.
        ui.sheets()->close();
        QCOMPARE(sheet.count(), 0);
        QVERIFY(ui.layout()->railOpen());

        ui.sheets()->show(WindowSheets::SheetKind::Session, QStringLiteral("a1"));
        ui.sheets()->close();
        // One signal for show() and one for the close() that follows.
        QCOMPARE(sheet.count(), 2);
        QVERIFY(!ui.sheets()->sheet().has_value());
    }

    void sheetIdentifiers_data()
    {
        QTest::addColumn<WindowSheets::SheetKind>("kind");
        QTest::addColumn<QString>("identifier");
        // Only Edit and Session put the id into the identifier, so two sheets of those kinds with
        // different ids can be told apart. The other kinds answer a fixed name.
        QTest::newRow("edit") << WindowSheets::SheetKind::Edit << "edit-a1";
        QTest::newRow("session") << WindowSheets::SheetKind::Session << "session-a1";
        QTest::newRow("connect") << WindowSheets::SheetKind::Connect << "connect";
        QTest::newRow("settings") << WindowSheets::SheetKind::Settings << "settings";
        QTest::newRow("usage") << WindowSheets::SheetKind::Usage << "usage";
        QTest::newRow("add environment") << WindowSheets::SheetKind::AddEnvironment << "add-environment";
    }

    void sheetIdentifiers()
    {
        QFETCH(WindowSheets::SheetKind, kind);
        QFETCH(QString, identifier);
        // Each row passes the id "a1", so the kinds with a fixed name also prove that they ignore
        // it. The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((WindowSheets::Sheet{kind, QStringLiteral("a1")}.identifier()), identifier);
    }

    void showPane_data()
    {
        QTest::addColumn<WindowLayout::NarrowView>("view");
        QTest::addColumn<bool>("chatHidden");
        QTest::addColumn<bool>("workspaceHidden");
        QTest::addColumn<bool>("chatHiddenAfter");
        QTest::addColumn<bool>("workspaceHiddenAfter");
        // The two panes are not treated alike. Asking for the chat unhides it in any case, while
        // asking for the workspace unhides it only if the chat is showing; with both hidden, both
        // flags stay true.
        QTest::newRow("workspace shown when only it was hidden") << WindowLayout::NarrowView::Workspace << false << true << false << false;
        QTest::newRow("workspace with both hidden changes neither") << WindowLayout::NarrowView::Workspace << true << true << true << true;
        QTest::newRow("chat shown when hidden") << WindowLayout::NarrowView::Chat << true << false << false << false;
        QTest::newRow("chat with both hidden shows the chat") << WindowLayout::NarrowView::Chat << true << true << false << true;
        QTest::newRow("chat leaves a hidden workspace") << WindowLayout::NarrowView::Chat << false << true << false << true;
    }

    void showPane()
    {
        QFETCH(WindowLayout::NarrowView, view);
        QFETCH(bool, chatHidden);
        QFETCH(bool, workspaceHidden);
        QFETCH(bool, chatHiddenAfter);
        QFETCH(bool, workspaceHiddenAfter);
        AppUI ui(defaults());
        ui.layout()->setChatHidden(chatHidden);
        ui.layout()->setWorkspaceHidden(workspaceHidden);
        // Opened so that its closing can be seen; a rail that was never open would pass the check
        // below for nothing.
        ui.layout()->setRailOpen(true);
        ui.layout()->showPane(view);
        QCOMPARE(ui.layout()->narrowView(), view);
        QVERIFY(!ui.layout()->railOpen());
        QCOMPARE(ui.layout()->chatHidden(), chatHiddenAfter);
        QCOMPARE(ui.layout()->workspaceHidden(), workspaceHiddenAfter);
        // The stored flags must match the live ones. In the first row chatHidden is false
        // throughout, its starting value, and a stored false is still expected, so an unchanged
        // flag has to reach the settings too.
        QCOMPARE(defaults().get<bool>(QStringLiteral("ostrel.chatHidden")), std::optional<bool>(chatHiddenAfter));
        QCOMPARE(defaults().get<bool>(QStringLiteral("ostrel.workspaceHidden")), std::optional<bool>(workspaceHiddenAfter));
    }

    void environmentSwitcherToggles()
    {
        AppUI ui(defaults());
        ui.sheets()->setPaletteOpen(true);
        ui.layout()->setRailOpen(true);
        // Opening the switcher closes the palette and the rail. The second call closes only the
        // switcher and does not bring them back.
        ui.sheets()->toggleEnvironmentSwitcher();
        QVERIFY(ui.sheets()->environmentSwitcherOpen());
        QVERIFY(!ui.sheets()->paletteOpen() && !ui.layout()->railOpen());
        ui.sheets()->toggleEnvironmentSwitcher();
        QVERIFY(!ui.sheets()->environmentSwitcherOpen());
        QVERIFY(!ui.sheets()->paletteOpen() && !ui.layout()->railOpen());
    }

    void searchChatMovesToTheAgentAndAsksAgain()
    {
        AppUI ui(defaults());
        ui.layout()->setChatHidden(true);
        QStringList selected;
        const auto select = [&](const QString& id) { selected.append(id); };
        QSignalSpy requests(&ui, &AppUI::searchRequested);
        // Both searches run their callback and signal a request, even though the first has already
        // revealed the chat; searching() keeps just the latest id.
        ui.searchChat(QStringLiteral("a"), select);
        ui.searchChat(QStringLiteral("b"), select);
        QCOMPARE(selected, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(ui.searching(), QStringLiteral("b"));
        QCOMPARE(requests.count(), 2);
        QVERIFY(!ui.layout()->chatHidden());
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Chat);
    }

    void showVersion()
    {
        AppUI ui(defaults());
        ui.layout()->setNarrowView(WindowLayout::NarrowView::Chat);
        ui.layout()->setWorkspaceHidden(true);
        ui.showVersion(QStringLiteral("abc123"));
        QCOMPARE(ui.focusCommit(), QStringLiteral("abc123"));
        QCOMPARE(ui.layout()->panel(), WindowLayout::Panel::History);
        QVERIFY(!ui.layout()->workspaceHidden());
        // showVersion() unhides the workspace but leaves the narrow view alone, so a narrow window
        // stays on the chat. That sets it apart from showPane(), which switches the view.
        QCOMPARE(ui.layout()->narrowView(), WindowLayout::NarrowView::Chat);

        // With the chat hidden the Workspace flag stays as it is.
        AppUI other(defaults());
        // This object starts from the flags that the first one stored, where the workspace is
        // shown again, so both are hidden here explicitly.
        other.layout()->setChatHidden(true);
        other.layout()->setWorkspaceHidden(true);
        other.showVersion(QStringLiteral("def"));
        QVERIFY(other.layout()->workspaceHidden());
    }

    void messageFocusRequests()
    {
        AppUI ui(defaults());
        QSignalSpy wants(&ui, &AppUI::wantsMessageFocusChanged);
        QSignalSpy requests(&ui, &AppUI::messageFocusRequested);
        // The wish is a flag that changes once, but each call asks again. A listener that already
        // knows the flag is set still hears the second request.
        ui.requestMessageFocus();
        ui.requestMessageFocus();
        QVERIFY(ui.wantsMessageFocus());
        QCOMPARE(wants.count(), 1);
        QCOMPARE(requests.count(), 2);
    }

    void hushedSessionsCompareAsSets()
    {
        AppUI ui(defaults());
        ui.setHushedSessionList({QStringLiteral("b"), QStringLiteral("a")});
        QSignalSpy spy(&ui, &AppUI::hushedSessionsChanged);
        // The order differs and "a" appears twice, yet the set is the one already held, so nothing
        // is notified. The list read back has each id once, with "a" before "b" although "b" was
        // given first.
        ui.setHushedSessionList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
        QCOMPARE(spy.count(), 0);
        QCOMPARE(ui.hushedSessionList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAppUI)
#include "tst_appui.moc"
