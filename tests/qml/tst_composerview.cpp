// Runs the message box's view tests (tst_composer*.qml) with the app's
// modules against real stores on fake servers, offscreen.

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "ComposerFixture.h"
#include "UiSetup.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        ostrel::setUpViews(*engine);
        m_fixture = std::make_unique<ComposerFixture>();
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, "TestComposer", m_fixture.get());
    }
    // The stores' network parts must go while the application still exists.
    void cleanupTestCase() { m_fixture.reset(); }

private:
    std::unique_ptr<ComposerFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(composerview, Setup)

#include "tst_composerview.moc"
