// /proc as the local server manager reads it, with real processes: start
// records, children by name, and the checks before a signal is sent.

#include <csignal>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/ProcessTable.h"
#include "support/TestMain.h"

using namespace ostrel;

// Exercises ProcessTable on real processes: this test itself, a forked child and copies of sleep
// under chosen names. A process is identified by its id together with its start time, so that a
// reused id is not taken for the old process. sleeper() supplies the named children; a test gets a
// record from read() or children() and can then put it to isAlive() or signalChecked(). Children
// are ended within the test that made them.
class TestProcessTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    // Starts a copy of sleep named `name`.
    std::unique_ptr<QProcess> sleeper(const QString& name)
    {
        const QString program = m_folder.filePath(name);
        // The copy runs under its file name, which lets a test pick the name the table sees. A
        // second call reuses the file, since QFile::copy refuses to overwrite.
        if (!QFile::exists(program) && !QFile::copy(QStringLiteral("/bin/sleep"), program))
            return nullptr;
        auto process = std::make_unique<QProcess>();
        process->start(program, {QStringLiteral("60")});
        if (!process->waitForStarted())
            return nullptr;
        return process;
    }

private slots:
    void recordOfALiveProcess()
    {
        const auto self = ProcessTable::read(qint32(::getpid()));
        QVERIFY(self);
        QCOMPARE(self->uid, uint(::getuid()));
        QVERIFY(self->pid.started > 1000000000ull * 1000000ull); // after 2001, in microseconds
        QVERIFY(ProcessTable::isAlive(self->pid));
        // Same id but a start one microsecond later: this has to count as another process.
        QVERIFY(!ProcessTable::isAlive(LocalServerPid{self->pid.id, self->pid.started + 1}));
        QVERIFY(!ProcessTable::read(0));
    }

    void zombieHasNoRecord()
    {
        const pid_t child = ::fork();
        // _exit skips the exit handlers and unflushed buffers copied from the parent, which should
        // run once, in the parent.
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0);
        // Not reaped yet: a zombie once it has exited.
        QTRY_VERIFY(!ProcessTable::read(qint32(child)));
        ::waitpid(child, nullptr, 0);
    }

    void childrenByExactName()
    {
        auto server = sleeper(QStringLiteral("ostrel-server"));
        auto other = sleeper(QStringLiteral("ostrel-server2"));
        QVERIFY(server && other);
        // ostrel-server2 begins with the wanted name, so a prefix match would find two.
        const QList<LocalServerPid> found = ProcessTable::children(qint32(::getpid()), "ostrel-server");
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().id, qint32(server->processId()));
        server->kill();
        other->kill();
        server->waitForFinished();
        other->waitForFinished();
    }

    void signalsOnlyTheSameProcessOfOurName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sameStart");
        QTest::addColumn<bool>("sent");
        QTest::newRow("the server") << "ostrel-server" << true << true;
        QTest::newRow("the broker") << "ostrel-broker" << true << true;
        QTest::newRow("a reused id") << "ostrel-server" << false << false;
        QTest::newRow("another program") << "sleep" << true << false;
    }
    void signalsOnlyTheSameProcessOfOurName()
    {
        QFETCH(QString, name);
        QFETCH(bool, sameStart);
        QFETCH(bool, sent);
        auto process = sleeper(name);
        QVERIFY(process);
        const auto record = ProcessTable::read(qint32(process->processId()));
        QVERIFY(record);
        LocalServerPid pid = record->pid;
        // One second earlier, in microseconds, stands for a process that once had this id.
        if (!sameStart)
            pid.started -= 1000000;
        QCOMPARE(ProcessTable::signalChecked(pid, SIGTERM), sent);
        if (sent) {
            QVERIFY(process->waitForFinished(10000));
            // sleep does not handle SIGTERM, and QProcess reports death by signal as CrashExit.
            QCOMPARE(process->exitStatus(), QProcess::CrashExit);
        } else {
            // Still running: the table reads it unchanged.
            QVERIFY(ProcessTable::isAlive(record->pid));
            process->kill();
            process->waitForFinished();
        }
    }

    void neverSignalsInitOrItself()
    {
        const auto self = ProcessTable::read(qint32(::getpid()));
        QVERIFY(self);
        // Signal 0 delivers nothing, so this process would survive even if the check let it
        // through.
        QVERIFY(!ProcessTable::signalChecked(self->pid, 0));
        QVERIFY(!ProcessTable::signalChecked(LocalServerPid{1, 0}, 0));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestProcessTable)
#include "tst_processtable.moc"
