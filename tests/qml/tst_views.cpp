// Runs every tst_*.qml here with the app's modules and image providers, and
// the fixture that makes real environments for them.

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "EnvironmentsFixture.h"
#include "MessageFixture.h"
#include "UiSetup.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        ostrel::setUpViews(*engine);
        m_environments = std::make_unique<EnvironmentsFixture>();
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, "TestEnvironments", m_environments.get());
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, "TestMessages", &m_messages);
    }
    // The stores' network parts must go while the application still exists.
    void cleanupTestCase() { m_environments.reset(); }

private:
    std::unique_ptr<EnvironmentsFixture> m_environments;
    MessageFixture m_messages;
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)

#include "tst_views.moc"
