// The web engine's start facts as this process reads them: the helper where
// the engine would look for it, and the sandbox as the user left it.

#include <unistd.h>

#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/linux/WebEngineFacts.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Sets or unsets an environment variable for one test and puts it back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<QByteArray> value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

} // namespace

class TestWebEngineFacts : public QObject {
    Q_OBJECT

private slots:
    // QTWEBENGINEPROCESS_PATH, when it names anything, is the only place the
    // engine looks; otherwise it looks in Qt's folders, then beside the app.
    void helperWhereTheEngineLooks()
    {
        QTemporaryDir dir;
        const QString there = dir.filePath(QStringLiteral("QtWebEngineProcess"));
        QFile helper(there);
        QVERIFY(helper.open(QIODevice::WriteOnly));
        helper.close();
        const QString missing = dir.filePath(QStringLiteral("elsewhere/QtWebEngineProcess"));
        {
            ScopedVariable path("QTWEBENGINEPROCESS_PATH", there.toLocal8Bit());
            const WebEngineStart::Facts facts = readWebEngineFacts();
            QCOMPARE(facts.helperSearched, QStringList{there});
            QVERIFY(facts.helperFound);
        }
        {
            ScopedVariable path("QTWEBENGINEPROCESS_PATH", missing.toLocal8Bit());
            const WebEngineStart::Facts facts = readWebEngineFacts();
            QCOMPARE(facts.helperSearched, QStringList{missing});
            QVERIFY(!facts.helperFound);
        }
        ScopedVariable path("QTWEBENGINEPROCESS_PATH", QByteArray());
        const WebEngineStart::Facts facts = readWebEngineFacts();
        const QString name = QStringLiteral("/QtWebEngineProcess");
        QCOMPARE(facts.helperSearched,
                 (QStringList{QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name,
                              QLibraryInfo::path(QLibraryInfo::BinariesPath) + name,
                              QCoreApplication::applicationDirPath() + name}));
        // The test machine has the engine installed.
        QVERIFY(facts.helperFound);
    }

    // The engine reads its sandbox variable as set or not, whatever its value.
    void sandboxAsTheUserLeftIt()
    {
        QCOMPARE(readWebEngineFacts().root, ::geteuid() == 0);
        {
            ScopedVariable off("QTWEBENGINE_DISABLE_SANDBOX", QByteArray());
            ScopedVariable flags("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray(" --disable-gpu\t --no-sandbox "));
            const WebEngineStart::Facts facts = readWebEngineFacts();
            QVERIFY(facts.sandboxVariable);
            QCOMPARE(facts.engineSwitches, (QStringList{QStringLiteral("--disable-gpu"), QStringLiteral("--no-sandbox")}));
        }
        ScopedVariable off("QTWEBENGINE_DISABLE_SANDBOX", std::nullopt);
        ScopedVariable flags("QTWEBENGINE_CHROMIUM_FLAGS", std::nullopt);
        const WebEngineStart::Facts facts = readWebEngineFacts();
        QVERIFY(!facts.sandboxVariable);
        QVERIFY(facts.engineSwitches.isEmpty());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestWebEngineFacts)
#include "tst_webenginefacts.moc"
