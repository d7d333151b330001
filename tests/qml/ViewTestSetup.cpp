#include "ViewTestSetup.h"

#include <QQmlEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include "WaitFixture.h"
#include "UiSetup.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

// Every view test file names its TestCase ViewTestCase (Ostrel.TestSupport),
// which fails a test on any warning from the app's QML.
ViewTestSetup::ViewTestSetup()
{
    qmlRegisterType(QUrl::fromLocalFile(QStringLiteral(OSTREL_VIEW_TEST_CASE)), "Ostrel.TestSupport", 1, 0,
                    "ViewTestCase");
}

ViewTestSetup::~ViewTestSetup()
{
    dropFixtures();
}

void ViewTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    dropFixtures();
    // Preferences in memory only: what one file's views keep, the next does not see.
    m_services = std::make_unique<ostrel::AppServices>(std::make_unique<ostrel::Defaults>(QString()),
                                                       ostrel::AppServices::Platform{});
    m_views = ostrel::setUpViews(*engine, *m_services);
    add<WaitFixture>("TestWait");
    addFixtures();
}

void ViewTestSetup::cleanupTestCase()
{
    dropFixtures();
}

// In the order they were made, then the services they used.
void ViewTestSetup::dropFixtures()
{
    for (auto& fixture : m_fixtures)
        fixture.reset();
    m_fixtures.clear();
    m_views = nullptr;
    m_services.reset();
}
