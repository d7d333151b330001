// Every test program has a home and XDG folders of its own, also when it is
// run by hand outside ctest, so the settings of the person running it never
// reach a test.

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include "support/TestMain.h"

class TestTestHome : public QObject {
    Q_OBJECT

private slots:
    void theProgramHasAHomeOfItsOwn()
    {
        const QString home = qEnvironmentVariable("HOME");
        QVERIFY2(home.startsWith(QDir::tempPath() + QStringLiteral("/ostrel-test-home-")), qPrintable(home));
        QCOMPARE(QDir::homePath(), home);
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), home + "/.config");
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), home + "/.local/share");
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), home + "/.cache");
    }
};

OSTREL_TEST_GUILESS_MAIN(TestTestHome)
#include "tst_testhome.moc"
