// Runs tests/qmlweb: the Workspace's web view against pages served on
// 127.0.0.1. The web engine runs here, so these tests stay few and small; it
// runs without its sandbox and draws in software (set for every test by
// ostrel_add_test), and it is told before the application exists.

#include <QtQuickTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "EnvironmentsFixture.h"
#include "ShellFixture.h"
#include "ViewTestSetup.h"
#include "WorkspaceWebFixture.h"

class Setup : public ViewTestSetup {
public:
    Setup() { QtWebEngineQuick::initialize(); }

    void addFixtures() override
    {
        add<EnvironmentsFixture>("TestEnvironments");
        add<ShellFixture>("TestShell");
        add<WorkspaceWebFixture>("TestWeb");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(workspaceweb, Setup)
