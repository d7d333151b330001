#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "settings/Defaults.h"
#include "settings/ViewServices.h"
#include "shell/WindowState.h"
#include "support/FakeScheduler.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestWindowState : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The layout lives in the services' preferences, so the next window
    // state (the next environment) starts where the last one left it.
    void layoutIsKeptInTheServicesPreferences()
    {
        Defaults defaults(QString::fromLatin1(Defaults::appDomain), {}, m_dir.path());
        defaults.set(QString::fromLatin1(WindowLayout::chatWidthKey), 520.0);
        ViewServices::Parts parts;
        parts.defaults = &defaults;
        ViewServices services(parts, nullptr);
        {
            WindowState window;
            QSignalSpy chat(window.ui()->layout(), &WindowLayout::chatWidthChanged);
            window.setServices(&services);
            QCOMPARE(window.ui()->layout()->chatWidth(), 520.0);
            QCOMPARE(chat.count(), 1);
            window.ui()->layout()->setRailWidth(250);
            window.ui()->sheets()->show(WindowSheets::SheetKind::Usage);
        }
        WindowState next(services, nullptr);
        QCOMPARE(next.ui()->layout()->railWidth(), 250.0);
        QCOMPARE(next.ui()->sheets()->kind(), WindowSheets::SheetKind::None);
    }

    // The canvas comes with a scheduler and keeps the window's page keys;
    // the first services handed over are the ones kept.
    void canvasIsMadeOnceWithTheServices()
    {
        ViewServices none(ViewServices::Parts{}, nullptr);
        WindowState bare(none, nullptr);
        QVERIFY(!bare.canvas());

        test::FakeScheduler scheduler;
        ViewServices::Parts parts;
        parts.scheduler = &scheduler;
        parts.webEngineRefusal = QStringLiteral("No web engine here.");
        ViewServices services(parts, nullptr);
        WindowState window;
        QSignalSpy made(&window, &WindowState::canvasChanged);
        window.setServices(&services);
        window.setServices(&services);
        QCOMPARE(made.count(), 1);
        QVERIFY(window.canvas());
        QCOMPARE(window.canvas()->keys(), window.ui()->workspaceKeys());
        QVERIFY(window.canvas()->webEngineRefused());
    }

    // Every reload asked for is a new count for the canvas's host views, so
    // the same address loads again.
    void reloadRequestsCount()
    {
        WindowState window;
        QSignalSpy reloads(&window, &WindowState::reloadsChanged);
        window.ui()->requestReload();
        window.ui()->requestReload();
        QCOMPARE(window.reloads(), 2);
        QCOMPARE(reloads.count(), 2);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWindowState)
#include "tst_windowstate.moc"
