/*
 * Checks a key-value store that keeps its values in one JSON file and lets command-line arguments
 * override them for reading. Most tests build a store over a temporary folder, change it, and then
 * look at the file itself or open a second store on the same folder. Changes are looked for on
 * disk after flush() or after the store is destroyed, not straight after set(). The clock and the
 * writing function can be replaced, which makes the names of kept-aside files and a failing disk
 * repeatable.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "settings/Defaults.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Also the base of the file name: a store given a folder uses this text plus ".json" inside it,
// and the tests that plant a broken file build the same path.
const QString domain = QStringLiteral("com.tryostrel.ostrel");

// A file that cannot be opened reads as empty bytes, just like an empty file. Where the difference
// counts, the test also counts the files in the folder.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QVERIFY returns from this helper alone, so after a failed open the calling test still runs on,
// though it is marked as failed. The bytes reach the disk when f is closed on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Bytes that do not parse, or hold no object, come back as an empty object, so a lookup in a
// broken file finds no key.
QJsonObject fileObject(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

} // namespace

class TestDefaults : public QObject {
    Q_OBJECT

private slots:
    void storesInTheConfigFolderUnderTheDomain()
    {
        // No folder is given, so the store picks the user's generic configuration folder.
        Defaults d(domain);
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/com.tryostrel.ostrel.json");
        QCOMPARE(d.filePath(), expected);
        QVERIFY(d.set(QStringLiteral("ostrel.chatWidth"), 512.5));
        d.flush();
        QCOMPARE(fileObject(expected).value(QStringLiteral("ostrel.chatWidth")).toDouble(), 512.5);
        // This file lies outside a temporary folder, so the test deletes it itself.
        QFile::remove(expected);
    }

    void valuesSurviveANewStoreWithTheirTypes()
    {
        QTemporaryDir dir;
        {
            // There is no flush in this block on purpose of the check: destroying the store at its
            // end has to write the values, and the store below must find them.
            Defaults d(domain, {}, dir.path());
            QVERIFY(d.set(QStringLiteral("w"), 300.0));
            QVERIFY(d.set(QStringLiteral("flag"), true));
            QVERIFY(d.set(QStringLiteral("name"), QStringLiteral("Studio")));
            QVERIFY(d.set(QStringLiteral("list"), QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
        }
        Defaults d(domain, {}, dir.path());
        QCOMPARE(d.get<double>(QStringLiteral("w")), std::optional<double>(300.0));
        QCOMPARE(d.get<bool>(QStringLiteral("flag")), std::optional<bool>(true));
        QCOMPARE(d.get<QString>(QStringLiteral("name")), std::optional<QString>(QStringLiteral("Studio")));
        QCOMPARE(d.get<QList<QString>>(QStringLiteral("list"))->size(), 2);
        // A value of another type, or none, reads as absent.
        QCOMPARE(d.get<double>(QStringLiteral("name")), std::nullopt);
        // Types are not converted: the stored 300 does not become true, just as the text "Studio"
        // above does not become a number.
        QCOMPARE(d.get<bool>(QStringLiteral("w")), std::nullopt);
        QCOMPARE(d.get<QString>(QStringLiteral("missing")), std::nullopt);
    }

    void removeDropsTheStoredValue()
    {
        QTemporaryDir dir;
        Defaults d(domain, {}, dir.path());
        d.set(QStringLiteral("a"), 1.0);
        d.set(QStringLiteral("b"), 2.0);
        QVERIFY(d.remove(QStringLiteral("a")));
        // The removal shows in the store at once; the file is looked at only after the flush. Key
        // b proves that the rest is kept.
        QVERIFY(!d.contains(QStringLiteral("a")));
        d.flush();
        const QJsonObject onDisk = fileObject(d.filePath());
        QVERIFY(!onDisk.contains(QStringLiteral("a")));
        QVERIFY(onDisk.contains(QStringLiteral("b")));
    }

    // Each row gives a command line, a key to ask for and the value expected. Undefined means that
    // the store knows no such key.
    void argumentsParse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("expected");

        const QString prog = QStringLiteral("/usr/bin/ostrel");
        QTest::newRow("key and value") << QStringList{prog, QStringLiteral("-ostrel.serverURL"), QStringLiteral("http://mac:8800")}
                                       << QStringLiteral("ostrel.serverURL") << QJsonValue(QStringLiteral("http://mac:8800"));
        // Arguments keep their text form, so 500 comes back as the string "500" and not as a
        // number.
        QTest::newRow("value is text even when numeric")
            << QStringList{prog, QStringLiteral("-ostrel.chatWidth"), QStringLiteral("500")}
            << QStringLiteral("ostrel.chatWidth") << QJsonValue(QStringLiteral("500"));
        // A key needs a value after it. Here -a takes 1, and -b stands at the end and is dropped.
        QTest::newRow("last key has no value") << QStringList{prog, QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-b")}
                                               << QStringLiteral("b") << QJsonValue(QJsonValue::Undefined);
        // Taking one dash off "--screenshot" would leave "-screenshot", so that is the key which
        // must be absent.
        QTest::newRow("double dash is not a key")
            << QStringList{prog, QStringLiteral("--screenshot"), QStringLiteral("shot.png")}
            << QStringLiteral("-screenshot") << QJsonValue(QJsonValue::Undefined);
        // Pairs are used up from the left: -a takes "-b" as its value, which leaves c without a
        // key and b unknown.
        QTest::newRow("a value is not read as a key")
            << QStringList{prog, QStringLiteral("-a"), QStringLiteral("-b"), QStringLiteral("c")}
            << QStringLiteral("b") << QJsonValue(QJsonValue::Undefined);
        // The first argument is skipped even when it looks like a key, so y has nothing to belong
        // to.
        QTest::newRow("program path is not a key") << QStringList{QStringLiteral("-x"), QStringLiteral("y")}
                                                   << QStringLiteral("x") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("later pair wins")
            << QStringList{prog, QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-a"), QStringLiteral("2")}
            << QStringLiteral("a") << QJsonValue(QStringLiteral("2"));
    }

    void argumentsParse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, key);
        QFETCH(QJsonValue, expected);
        QTemporaryDir dir;
        // The folder is new and empty, so a value found here can come only from the arguments.
        Defaults d(domain, arguments, dir.path());
        QCOMPARE(d.value(key), expected);
    }

    void argumentOverridesTheFileAndIsNeverWritten()
    {
        QTemporaryDir dir;
        {
            // Puts a saved value into the file first, so that the argument below has something to
            // override.
            Defaults d(domain, {}, dir.path());
            d.set(QStringLiteral("ostrel.serverURL"), QStringLiteral("http://saved:8800"));
        }
        const QStringList args{QStringLiteral("ostrel"), QStringLiteral("-ostrel.serverURL"), QStringLiteral("http://given:8800")};
        Defaults d(domain, args, dir.path());
        QCOMPARE(d.value(QStringLiteral("ostrel.serverURL")).toString(), QStringLiteral("http://given:8800"));

        // Writes land in the file; the argument still wins for reads.
        d.set(QStringLiteral("ostrel.serverURL"), QStringLiteral("http://other:8800"));
        d.set(QStringLiteral("unrelated"), true);
        QCOMPARE(d.value(QStringLiteral("ostrel.serverURL")).toString(), QStringLiteral("http://given:8800"));
        // Removing drops the saved value alone. The argument lies over it and goes on answering.
        d.remove(QStringLiteral("ostrel.serverURL"));
        QCOMPARE(d.value(QStringLiteral("ostrel.serverURL")).toString(), QStringLiteral("http://given:8800"));

        d.flush();
        const QByteArray onDisk = readFile(d.filePath());
        // Searches the raw bytes, so the argument's value would be found under whatever key it had
        // been written.
        QVERIFY(!onDisk.contains("given"));
        QVERIFY(!fileObject(d.filePath()).contains(QStringLiteral("ostrel.serverURL")));

        // Without arguments the key is gone: neither the first saved address nor the later one may
        // return after the removal.
        Defaults later(domain, {}, dir.path());
        QVERIFY(!later.contains(QStringLiteral("ostrel.serverURL")));
    }

    void unreadableFileIsKeptAsideBeforeTheFirstWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        // This content is cut off in the middle. The three rows fail in different ways but are
        // treated alike; an existing empty file counts as unreadable too, not as a fresh start.
        QTest::newRow("not JSON") << QByteArray("{\"ostrel.chatWidth\": 4");
        QTest::newRow("JSON but not an object") << QByteArray("[1, 2]");
        QTest::newRow("empty file") << QByteArray();
    }

    void unreadableFileIsKeptAsideBeforeTheFirstWrite()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(domain + QStringLiteral(".json"));
        writeFile(path, content);

        Defaults d(domain, {}, dir.path());
        // Has to come before the first write, because that write names the kept file by this
        // clock: 4 March 2025, 05:06:07 UTC gives 20250304T050607Z.
        d.setClock([] { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC); });
        QVERIFY(!d.contains(QStringLiteral("ostrel.chatWidth")));
        // Reading alone leaves the file as it was.
        QCOMPARE(readFile(path), content);

        QVERIFY(d.set(QStringLiteral("ostrel.railWidth"), 220.0));
        d.flush();
        const QString aside = path + QStringLiteral(".unreadable-20250304T050607Z");
        QCOMPARE(readFile(aside), content);
        // The new file starts from nothing: it holds the one value just set, and nothing is
        // rescued from the old content.
        QCOMPARE(fileObject(path), QJsonObject({{QStringLiteral("ostrel.railWidth"), 220.0}}));

        // Later writes do not move the fresh file again.
        QVERIFY(d.set(QStringLiteral("b"), true));
        d.flush();
        // The two files are the kept one and the live one. A second move would make three.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void asideNamesDoNotCollide()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(domain + QStringLiteral(".json"));
        const auto clock = [] { return QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC); };
        // Both rounds use the same time, so the second kept file needs another name and gets "-2".
        // Each store is destroyed at the end of its round, before the next broken content goes
        // over the file it wrote.
        for (const QByteArray& bad : {QByteArray("first"), QByteArray("second")}) {
            writeFile(path, bad);
            Defaults d(domain, {}, dir.path());
            d.setClock(clock);
            QVERIFY(d.set(QStringLiteral("k"), 1.0));
        }
        QCOMPARE(readFile(path + QStringLiteral(".unreadable-20250101T000000Z")), QByteArray("first"));
        QCOMPARE(readFile(path + QStringLiteral(".unreadable-20250101T000000Z-2")), QByteArray("second"));
    }

    void aFailedWriteIsReportedAndTheValueHoldsForThisRun()
    {
        QTemporaryDir dir;
        // Declared before the store, whose writer holds it by reference, so it outlives the store
        // and any write made during destruction.
        int writes = 0;
        Defaults d(domain, {}, dir.path(), [&](const QString&, const QByteArray&) {
            ++writes;
            return QStringLiteral("The disk is full.");
        });
        // Accepting a value and writing it are separate: set() returns true here although the
        // writer fails, and the failure is told by lastError() after the flush.
        QVERIFY(d.set(QStringLiteral("k"), 1.0));
        d.flush();
        QCOMPARE(d.lastError(), QStringLiteral("The disk is full."));
        QCOMPARE(d.get<double>(QStringLiteral("k")), std::optional<double>(1.0));
        // An equal value counts as written and touches nothing.
        QVERIFY(d.set(QStringLiteral("k"), 1.0));
        d.flush();
        // The second flush did not try again: after a failed write, setting an equal value leaves
        // nothing to be written.
        QCOMPARE(writes, 1);
    }

    void domainThatIsNotAFileNameIsKeptInMemory_data()
    {
        QTest::addColumn<QString>("badDomain");
        // Joined to a folder, this name would point outside it.
        QTest::newRow("parent folder") << QStringLiteral("../escape");
        QTest::newRow("slash") << QStringLiteral("com/tryostrel");
        QTest::newRow("hidden") << QStringLiteral(".ostrel");
        QTest::newRow("empty") << QString();
        QTest::newRow("space") << QStringLiteral("com.tryostrel ostrel");
    }

    void domainThatIsNotAFileNameIsKeptInMemory()
    {
        QFETCH(QString, badDomain);
        QTemporaryDir dir;
        // The folder "inner" does not exist yet. Its parent is checked at the end, so both a
        // created "inner" and a file that climbed out by "../" would show there.
        Defaults d(badDomain, {}, dir.path() + QStringLiteral("/inner"));
        QVERIFY(d.filePath().isEmpty());
        // Unlike after a failed write, set() itself returns false, since there is no file to write
        // to. The value can still be read from memory.
        QVERIFY(!d.set(QStringLiteral("k"), 1.0));
        QVERIFY(!d.lastError().isEmpty());
        QCOMPARE(d.get<double>(QStringLiteral("k")), std::optional<double>(1.0));
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
