// Runs the tst_*.qml files here (ctest runs each as a test of its own, with
// -input) with the app's modules and image providers, the fixture that makes
// real environments for them, and the shell fixture (views' clock, motion
// preference, clipboard).

#include <QtQuickTest>

#include "AccessFixture.h"
#include "AgentsFixture.h"
#include "ChooserFixture.h"
#include "DevicesFixture.h"
#include "EnvironmentsFixture.h"
#include "FilesFixture.h"
#include "MessageFixture.h"
#include "PromptFixture.h"
#include "ShellFixture.h"
#include "ViewTestSetup.h"

class Setup : public ViewTestSetup {
    void addFixtures() override
    {
        add<EnvironmentsFixture>("TestEnvironments");
        add<AgentsFixture>("TestAgents");
        add<MessageFixture>("TestMessages");
        add<PromptFixture>("TestPrompts");
        add<ShellFixture>("TestShell");
        add<FilesFixture>("TestFiles");
        add<ChooserFixture>("TestChooser");
        add<DevicesFixture>("TestDevices");
        add<AccessFixture>("TestAccess");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)
