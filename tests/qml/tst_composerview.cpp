// Runs the message box's view tests (tests/qmlcomposer, each file a ctest
// test of its own) with the app's modules against real stores on fake
// servers, offscreen.

#include <QtQuickTest>

#include "AccessFixture.h"
#include "ChooserFixture.h"
#include "ComposerFixture.h"
#include "ViewTestSetup.h"

class Setup : public ViewTestSetup {
    void addFixtures() override
    {
        add<ComposerFixture>("TestComposer");
        add<ChooserFixture>("TestChooser");
        add<AccessFixture>("TestAccess");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(composerview, Setup)
