#include <QAtomicInt>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "settings/Defaults.h"
#include "window/AppUI.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestAppUI : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;

    Defaults& defaults() { return *m_defaults; }

private slots:
    void init() { m_defaults = std::make_unique<Defaults>(QString::fromLatin1(Defaults::appDomain), QStringList{}, m_dir.path()); }
    void cleanup() { QFile::remove(m_defaults->filePath()); }

    void freshStateWithNothingStored()
    {
        AppUI ui(defaults());
        QCOMPARE(ui.chatWidth(), 400.0);
        QCOMPARE(ui.railWidth(), 208.0);
        QVERIFY(!ui.chatHidden());
        QVERIFY(!ui.workspaceHidden());
        QCOMPARE(ui.narrowView(), AppUI::NarrowView::Chat);
        QCOMPARE(ui.sheetKind(), AppUI::SheetKind::None);
        QCOMPARE(ui.panel(), AppUI::Panel::None);
    }

    void storedValuesAreReadWhenTheyHaveTheRightType()
    {
        defaults().set(QStringLiteral("ostrel.chatWidth"), 520.0);
        defaults().set(QStringLiteral("ostrel.railWidth"), QStringLiteral("300"));
        defaults().set(QStringLiteral("ostrel.chatHidden"), true);
        defaults().set(QStringLiteral("ostrel.workspaceHidden"), QStringLiteral("yes"));
        AppUI ui(defaults());
        QCOMPARE(ui.chatWidth(), 520.0);
        QCOMPARE(ui.railWidth(), 208.0);
        QVERIFY(ui.chatHidden());
        QVERIFY(!ui.workspaceHidden());
    }

    void layoutValuesAreWrittenOnEveryWriteAndOutliveTheObject()
    {
        {
            AppUI ui(defaults());
            QSignalSpy spy(&ui, &AppUI::chatWidthChanged);
            ui.setChatWidth(400);
            QCOMPARE(spy.count(), 0);
            QCOMPARE(defaults().get<double>(QStringLiteral("ostrel.chatWidth")), std::optional<double>(400));
            ui.setRailWidth(250);
            ui.setWorkspaceHidden(true);
            ui.showSheet(AppUI::SheetKind::Settings);
        }
        // What a new object (the next environment) starts with.
        AppUI next(defaults());
        QCOMPARE(next.railWidth(), 250.0);
        QVERIFY(next.workspaceHidden());
        QCOMPARE(next.sheetKind(), AppUI::SheetKind::None);
        defaults().flush();
        Defaults reread(QString::fromLatin1(Defaults::appDomain), {}, m_dir.path());
        QCOMPARE(reread.get<double>(QStringLiteral("ostrel.railWidth")), std::optional<double>(250));
    }

    void draggingPanesWritesTheFileOnceAndNeverOnTheWindowThread()
    {
        QThread* window = QThread::currentThread();
        QAtomicInt writes;
        QAtomicInt onWindowThread;
        Defaults counted(QString::fromLatin1(Defaults::appDomain), {}, m_dir.path(),
                         [&](const QString& path, const QByteArray& bytes) {
                             writes.ref();
                             if (QThread::currentThread() == window)
                                 onWindowThread.ref();
                             return Defaults::writeFile(path, bytes);
                         });
        AppUI ui(counted);
        for (int step = 1; step <= 100; ++step) {
            ui.setChatWidth(400 + step);
            ui.setRailWidth(200 + step);
        }
        QCOMPARE(writes.loadRelaxed(), 0); // nothing waited for the disk
        QTRY_COMPARE(writes.loadRelaxed(), 1);
        counted.flush(); // every queued write has ended
        QCOMPARE(writes.loadRelaxed(), 1);
        QCOMPARE(onWindowThread.loadRelaxed(), 0);

        Defaults reread(QString::fromLatin1(Defaults::appDomain), {}, m_dir.path());
        QCOMPARE(reread.get<double>(QStringLiteral("ostrel.chatWidth")), std::optional<double>(500));
        QCOMPARE(reread.get<double>(QStringLiteral("ostrel.railWidth")), std::optional<double>(300));
    }

    void equalWritesNotifyNobodyAndNaNAlwaysDoes()
    {
        AppUI ui(defaults());
        QSignalSpy rail(&ui, &AppUI::railOpenChanged);
        QSignalSpy width(&ui, &AppUI::widthChanged);
        QSignalSpy chat(&ui, &AppUI::chatWidthChanged);
        ui.setRailOpen(false);
        ui.setWidth(0);
        QCOMPARE(rail.count(), 0);
        QCOMPARE(width.count(), 0);
        ui.setChatWidth(std::nan(""));
        ui.setChatWidth(std::nan(""));
        QCOMPARE(chat.count(), 2);
    }

    void showSheetClosesTheOverlays()
    {
        AppUI ui(defaults());
        ui.setRailOpen(true);
        ui.setPaletteOpen(true);
        ui.setEnvironmentSwitcherOpen(true);
        QSignalSpy sheet(&ui, &AppUI::sheetChanged);
        ui.showSheet(AppUI::SheetKind::Usage);
        QVERIFY(!ui.railOpen() && !ui.paletteOpen() && !ui.environmentSwitcherOpen());
        QCOMPARE(ui.sheetIdentifier(), QStringLiteral("usage"));

        ui.setRailOpen(true);
        ui.setPaletteOpen(true);
        ui.showSheet(AppUI::SheetKind::None);
        QVERIFY(!ui.sheet().has_value());
        QVERIFY(!ui.railOpen() && !ui.paletteOpen());
        // Showing the same sheet again still notifies.
        ui.showSheet(AppUI::SheetKind::None);
        QCOMPARE(sheet.count(), 3);
    }

    void closeSheetWritesOnlyWhenASheetIsOpen()
    {
        AppUI ui(defaults());
        ui.setRailOpen(true);
        QSignalSpy sheet(&ui, &AppUI::sheetChanged);
        ui.closeSheet();
        QCOMPARE(sheet.count(), 0);
        QVERIFY(ui.railOpen());

        ui.showSheet(AppUI::SheetKind::Session, QStringLiteral("a1"));
        ui.closeSheet();
        QCOMPARE(sheet.count(), 2);
        QVERIFY(!ui.sheet().has_value());
    }

    void sheetIdentifiers_data()
    {
        QTest::addColumn<AppUI::SheetKind>("kind");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("edit") << AppUI::SheetKind::Edit << "edit-a1";
        QTest::newRow("session") << AppUI::SheetKind::Session << "session-a1";
        QTest::newRow("connect") << AppUI::SheetKind::Connect << "connect";
        QTest::newRow("settings") << AppUI::SheetKind::Settings << "settings";
        QTest::newRow("usage") << AppUI::SheetKind::Usage << "usage";
        QTest::newRow("add environment") << AppUI::SheetKind::AddEnvironment << "add-environment";
    }

    void sheetIdentifiers()
    {
        QFETCH(AppUI::SheetKind, kind);
        QFETCH(QString, identifier);
        QCOMPARE((AppUI::Sheet{kind, QStringLiteral("a1")}.identifier()), identifier);
    }

    void showPane_data()
    {
        QTest::addColumn<AppUI::NarrowView>("view");
        QTest::addColumn<bool>("chatHidden");
        QTest::addColumn<bool>("workspaceHidden");
        QTest::addColumn<bool>("chatHiddenAfter");
        QTest::addColumn<bool>("workspaceHiddenAfter");
        QTest::newRow("workspace shown when only it was hidden") << AppUI::NarrowView::Workspace << false << true << false << false;
        QTest::newRow("workspace with both hidden changes neither") << AppUI::NarrowView::Workspace << true << true << true << true;
        QTest::newRow("chat shown when hidden") << AppUI::NarrowView::Chat << true << false << false << false;
        QTest::newRow("chat with both hidden shows the chat") << AppUI::NarrowView::Chat << true << true << false << true;
        QTest::newRow("chat leaves a hidden workspace") << AppUI::NarrowView::Chat << false << true << false << true;
    }

    void showPane()
    {
        QFETCH(AppUI::NarrowView, view);
        QFETCH(bool, chatHidden);
        QFETCH(bool, workspaceHidden);
        QFETCH(bool, chatHiddenAfter);
        QFETCH(bool, workspaceHiddenAfter);
        AppUI ui(defaults());
        ui.setChatHidden(chatHidden);
        ui.setWorkspaceHidden(workspaceHidden);
        ui.setRailOpen(true);
        ui.showPane(view);
        QCOMPARE(ui.narrowView(), view);
        QVERIFY(!ui.railOpen());
        QCOMPARE(ui.chatHidden(), chatHiddenAfter);
        QCOMPARE(ui.workspaceHidden(), workspaceHiddenAfter);
        QCOMPARE(defaults().get<bool>(QStringLiteral("ostrel.chatHidden")), std::optional<bool>(chatHiddenAfter));
        QCOMPARE(defaults().get<bool>(QStringLiteral("ostrel.workspaceHidden")), std::optional<bool>(workspaceHiddenAfter));
    }

    void environmentSwitcherToggles()
    {
        AppUI ui(defaults());
        ui.setPaletteOpen(true);
        ui.setRailOpen(true);
        ui.toggleEnvironmentSwitcher();
        QVERIFY(ui.environmentSwitcherOpen());
        QVERIFY(!ui.paletteOpen() && !ui.railOpen());
        ui.toggleEnvironmentSwitcher();
        QVERIFY(!ui.environmentSwitcherOpen());
        QVERIFY(!ui.paletteOpen() && !ui.railOpen());
    }

    void searchChatMovesToTheAgentAndAsksAgain()
    {
        AppUI ui(defaults());
        ui.setChatHidden(true);
        QStringList selected;
        const auto select = [&](const QString& id) { selected.append(id); };
        ui.searchChat(QStringLiteral("a"), select);
        ui.searchChat(QStringLiteral("b"), select);
        QCOMPARE(selected, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(ui.searching(), QStringLiteral("b"));
        QCOMPARE(ui.searchRequests(), 2);
        QVERIFY(!ui.chatHidden());
        QCOMPARE(ui.narrowView(), AppUI::NarrowView::Chat);
    }

    void showVersion()
    {
        AppUI ui(defaults());
        ui.setNarrowView(AppUI::NarrowView::Chat);
        ui.setWorkspaceHidden(true);
        ui.showVersion(QStringLiteral("abc123"));
        QCOMPARE(ui.focusCommit(), QStringLiteral("abc123"));
        QCOMPARE(ui.panel(), AppUI::Panel::History);
        QVERIFY(!ui.workspaceHidden());
        QCOMPARE(ui.narrowView(), AppUI::NarrowView::Chat);

        // With the chat hidden the Workspace flag stays as it is.
        AppUI other(defaults());
        other.setChatHidden(true);
        other.setWorkspaceHidden(true);
        other.showVersion(QStringLiteral("def"));
        QVERIFY(other.workspaceHidden());
    }

    void messageFocusRequests()
    {
        AppUI ui(defaults());
        QSignalSpy wants(&ui, &AppUI::wantsMessageFocusChanged);
        QSignalSpy requests(&ui, &AppUI::focusMessageRequestsChanged);
        ui.requestMessageFocus();
        ui.requestMessageFocus();
        QVERIFY(ui.wantsMessageFocus());
        QCOMPARE(wants.count(), 1);
        QCOMPARE(requests.count(), 2);
        QCOMPARE(ui.focusMessageRequests(), 2);
    }

    void hushedSessionsCompareAsSets()
    {
        AppUI ui(defaults());
        ui.setHushedSessionList({QStringLiteral("b"), QStringLiteral("a")});
        QSignalSpy spy(&ui, &AppUI::hushedSessionsChanged);
        ui.setHushedSessionList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
        QCOMPARE(spy.count(), 0);
        QCOMPARE(ui.hushedSessionList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAppUI)
#include "tst_appui.moc"
