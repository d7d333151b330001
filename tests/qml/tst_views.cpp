// Runs every tst_*.qml here with the app's modules and image providers, the
// fixture that makes real environments for them, and the shell fixture
// (views' clock, motion preference, clipboard).

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "EnvironmentsFixture.h"
#include "FilesFixture.h"
#include "MessageFixture.h"
#include "PromptFixture.h"
#include "ShellFixture.h"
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
        m_prompts = std::make_unique<PromptFixture>();
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, "TestPrompts", m_prompts.get());
        m_shell = std::make_unique<ShellFixture>();
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, "TestShell", m_shell.get());
        m_files = std::make_unique<FilesFixture>();
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, "TestFiles", m_files.get());
    }
    // The stores' network parts must go while the application still exists.
    void cleanupTestCase()
    {
        m_environments.reset();
        m_prompts.reset();
        m_shell.reset();
        m_files.reset();
    }

private:
    std::unique_ptr<EnvironmentsFixture> m_environments;
    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<PromptFixture> m_prompts;
    std::unique_ptr<FilesFixture> m_files;
    MessageFixture m_messages;
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)

#include "tst_views.moc"
