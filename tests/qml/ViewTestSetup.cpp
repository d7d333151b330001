#include "ViewTestSetup.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "UiSetup.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

void ViewTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    ostrel::setUpViews(*engine);
    dropFixtures();
    addFixtures();
}

void ViewTestSetup::cleanupTestCase()
{
    dropFixtures();
}

// In the order they were made.
void ViewTestSetup::dropFixtures()
{
    for (auto& fixture : m_fixtures)
        fixture.reset();
    m_fixtures.clear();
}
