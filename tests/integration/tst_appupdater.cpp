// The app updater against release feeds served on 127.0.0.1: a package
// signed with the build's key is handed off; a changed byte, a wrong length,
// an older build or a key offered by the feed hand nothing off. Once the
// installer has put the new program in place, the app starts it and quits.
// Channels, the dev feed and its token, and when the updater may start at
// all.

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include "model/ThisComputer.h"
#include "platform/PackageInstaller.h"
#include "platform/ProgramLauncher.h"
#include "settings/Defaults.h"
#include "support/AwaitTask.h"
#include "support/FakeScheduler.h"
#include "support/FakeSecretStore.h"
#include "support/FakeServer.h"
#include "support/FakeSheets.h"
#include "support/HeldWorkerPool.h"
#include "support/TestMain.h"
#include "updates/AppUpdater.h"
#include "updates/UpdateEngine.h"
#include "window/CloseActions.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// An Ed25519 key pair made for the test.
class SigningKey {
public:
    // Every object generates a fresh pair, so a signature made by a second SigningKey does not
    // verify against the first one's public key.
    SigningKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free)
    {
    }
    QByteArray publicKey() const
    {
        // A raw Ed25519 public key is 32 bytes. The length goes in as the room available and comes
        // back as the number of bytes written.
        QByteArray out(32, '\0');
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(out.data()), &length);
        return out;
    }
    QByteArray sign(const QByteArray& data) const
    {
        QByteArray out(64, '\0');
        size_t length = 64;
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // The digest argument stays null because Ed25519 does its own hashing. For the same reason
        // the data is signed in one EVP_DigestSign call: OpenSSL offers no piecewise update for
        // this kind of key. The result is 64 bytes.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        return out;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

// One release in the feed. The defaults, version 1.5 and build 5, are newer than the 1.4 and build
// 3 that the rig claims to run, so an unchanged item is an update.
struct Item {
    QString version = QStringLiteral("1.5");
    qint64 build = 5;
    QString channel; // empty: stable
    QString package; // address
    qint64 length = 0;
    QByteArray signature;
    QString extra; // more XML inside the item
};

// Items appear in the order given. Texts go into the XML as they are, so callers pass only ones
// that need no escaping; this also lets extra add whole elements. An empty list gives a valid feed
// without releases.
QByteArray feed(const QList<Item>& items)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<feed>\n");
    for (const Item& item : items) {
        xml += QStringLiteral("<item><version>%1</version><build>%2</build>").arg(item.version).arg(item.build);
        if (!item.channel.isEmpty())
            xml += QStringLiteral("<channel>%1</channel>").arg(item.channel);
        xml += QStringLiteral("<notes>https://example.com/notes/%1</notes>").arg(item.version);
        xml += QStringLiteral("<package url=\"%1\" length=\"%2\" signature=\"%3\"/>")
                   .arg(item.package)
                   .arg(item.length)
                   .arg(QString::fromLatin1(item.signature.toBase64()));
        xml += item.extra + QStringLiteral("</item>\n");
    }
    return (xml + QStringLiteral("</feed>\n")).toUtf8();
}

// Reads the file during the hand-off itself, so a test can compare the bytes as the installer
// would have met them, whatever happens to the file later. Returning no text lets the engine reach
// its handedOff stage.
class RecordingInstaller final : public PackageInstaller {
public:
    QStringList handed;
    QList<QByteArray> contents;
    QCoro::Task<std::optional<QString>> handOff(QString path) override
    {
        handed.append(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        contents.append(file.readAll());
        co_return std::nullopt;
    }
};

// The arguments are appended to the program without a separator. A recorded entry therefore equals
// the bare program path only when no arguments were passed, which the relaunch test relies on.
class RecordingLauncher final : public ProgramLauncher {
public:
    bool works = true;
    QStringList started;
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append(program + arguments.join(u' '));
        return works;
    }
};

// Begins like a Debian package, an ar archive with debian-binary as its first member, and goes on
// with filler. It cannot be installed and need not be, since the installer here only records. The
// length is 24 + 40000 = 40024 bytes.
const QByteArray package = QByteArray("!<arch>\ndebian-binary   ") + QByteArray(40000, 'x');

// An unset buildFeed or publicKey is replaced by the rig's own, while an empty string is passed on
// as it is and stands for a build without one. Tests name the fields in designated initializers,
// which must follow the order of declaration.
struct RigOptions {
    QStringList arguments;
    bool testRunner = false;
    LaunchGuard::Mode::Kind mode = LaunchGuard::Mode::Kind::normal;
    std::optional<QString> buildFeed; // none: this server's /feed.xml
    std::optional<QString> publicKey; // none: the rig's key
    QJsonObject preferences;
};

// The order of members matters. program is built from folder, so folder comes first. updater comes
// last and is therefore destroyed first, while the scheduler, network, installer and the others it
// holds pointers to still exist.
struct Rig {
    QTemporaryDir folder;
    std::unique_ptr<Defaults> defaults;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    FakeScheduler scheduler;
    QNetworkAccessManager network;
    RecordingInstaller installer;
    FakeServer server;
    SigningKey key;
    CloseActions closeActions;
    FakeSheets sheets;
    RecordingLauncher launcher;
    ThisComputer computer;
    int quits = 0;
    QString program = folder.filePath(QStringLiteral("ostrel"));
    std::unique_ptr<AppUpdater> updater;

    // The program file has to exist before an updater is made, so that a later writeProgram() is a
    // change to it and not its first appearance. The name "Office" turns up again in the progress
    // window's text.
    Rig()
    {
        writeProgram("the running build");
        computer.learn(QStringLiteral("Office"));
    }

    // What the package installer does to the installed program.
    void writeProgram(const QByteArray& bytes)
    {
        QFile file(program);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }


    AppUpdater& make(RigOptions options = RigOptions())
    {
        // The old updater must go before defaults is replaced below, because it was given a raw
        // pointer to the old object.
        updater.reset();
        // The first argument is the program's name, as in argv; the options follow it.
        QStringList arguments{QStringLiteral("ostrel")};
        arguments += options.arguments;
        defaults = std::make_unique<Defaults>(QStringLiteral("updater-tests"), arguments, folder.path());
        // Preferences are stored before the updater exists, so it finds them when it starts, as
        // after an earlier run of the app.
        for (auto it = options.preferences.begin(); it != options.preferences.end(); ++it)
            defaults->setValue(it.key(), it.value());
        AppUpdater::Inputs inputs;
        inputs.defaults = defaults.get();
        inputs.secrets = secrets;
        inputs.scheduler = &scheduler;
        inputs.network = &network;
        inputs.installer = &installer;
        inputs.underTestRunner = options.testRunner;
        inputs.launchMode = options.mode;
        // value_or() replaces only an unset option. An empty string stays empty and reaches the
        // updater as "no feed"; the key on the next line works the same way.
        inputs.buildFeedURL = options.buildFeed.value_or(server.address() + QStringLiteral("/feed.xml"));
        inputs.buildPublicKey = options.publicKey.value_or(QString::fromLatin1(key.publicKey().toBase64()));
        inputs.appVersion = QStringLiteral("1.4");
        // The running build that feed items are measured against: 5 is newer, 3 is the same and 2
        // is older.
        inputs.appBuild = 3;
        inputs.downloadFolder = folder.filePath(QStringLiteral("cache/updates"));
        inputs.program = program;
        inputs.closeActions = &closeActions;
        inputs.sheets = &sheets;
        inputs.launcher = &launcher;
        inputs.computer = &computer;
        // Counts instead of quitting, since a real quit would end the test program.
        inputs.quit = [this] { ++quits; };
        updater = std::make_unique<AppUpdater>(std::move(inputs));
        // The dev feed is not there as soon as the constructor returns. Waiting here with the
        // event loop turning lets tests check channels and feed addresses straight after make().
        const bool loaded = QTest::qWaitFor([this] { return updater->devFeedLoaded(); }, 5000);
        // Recorded as the test's failure; the test goes on to its own checks.
        QTest::qVerify(loaded, "devFeedLoaded()", "the updater did not read its dev feed", __FILE__, __LINE__);
        return *updater;
    }

    // An item for `bytes` served at /pkg.deb, signed with the rig's key.
    Item item(const QByteArray& bytes = package)
    {
        // Length and signature come from the same bytes, so the item is right in every respect.
        // Tests then spoil one thing at a time, and a refusal can be put down to that.
        Item i;
        i.package = server.address() + QStringLiteral("/pkg.deb");
        i.length = bytes.size();
        i.signature = key.sign(bytes);
        return i;
    }

    // The feed and the package are set independently: bytes other than those the item was made
    // from give a package that does not match its feed. A second call replaces neither the updater
    // nor its state, only what the server answers.
    void serve(const QList<Item>& items, const QByteArray& bytes = package)
    {
        server.route("GET", "/feed.xml", FakeReply::json(200, feed(items)).withHeader("Content-Type", "application/xml"));
        server.route("GET", "/pkg.deb", FakeReply::json(200, bytes).withHeader("Content-Type", "application/octet-stream"));
    }

    // Runs a check the user asked for to its end.
    bool check()
    {
        if (!updater->canCheckForUpdates())
            return false;
        updater->checkNow();
        // Both halves are needed. The check must have begun, seen as canCheckForUpdates() turning
        // false at once, and must then end within 10 seconds. Without the first half, a checkNow()
        // that did nothing would pass as a finished check.
        return !updater->canCheckForUpdates() && QTest::qWaitFor([this] { return updater->canCheckForUpdates(); }, 10000);
    }

    // Compares the whole path, so "/feed.xml" does not count "/dev.xml" or the package.
    int requestsFor(const QByteArray& path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path() == path ? 1 : 0;
        return n;
    }
};

} // namespace

// Each test, and each row of a _data table, builds its own Rig with a new folder, key and server.
// Time in the scheduler moves only when a test advances it, whereas network replies take real time
// and are waited for.
class TestAppUpdater : public QObject {
    Q_OBJECT

private slots:
    void aSignedNewerPackageIsHandedOff()
    {
        Rig rig;
        rig.serve({rig.item()});
        AppUpdater& updater = rig.make();
        QVERIFY(updater.isConfigured());
        QVERIFY(rig.check());
        QCOMPARE(updater.engine()->stage(), UpdateEngine::Stage::handedOff);
        QCOMPARE(updater.availableVersion(), std::optional<QString>(QStringLiteral("1.5")));
        QCOMPARE(updater.availableChannel(), std::optional<UpdateChannel>(UpdateChannel::stable));
        QCOMPARE(updater.availableNotesURL(), std::optional<QUrl>(QUrl(QStringLiteral("https://example.com/notes/1.5"))));
        QVERIFY(updater.lastCheckDate());
        QCOMPARE(rig.installer.contents, QList<QByteArray>{package});
        const QFileInfo file(rig.installer.handed.at(0));
        // The file is named after the build number, 5, and not after the version 1.5.
        QCOMPARE(file.fileName(), QStringLiteral("ostrel-5.deb"));
        // Qt keeps permissions as hex digits, with the group in 0x0070 and others in 0x0007. A
        // file of mode 0600 leaves 0 under this mask, one of mode 0644 leaves 0x0044. The folder
        // has to be closed to others as well as the file.
        QCOMPARE(int(QFileInfo(file.path()).permissions() & 0x0077), 0);
        QCOMPARE(int(file.permissions() & 0x0077), 0);
    }

    void nothingUncheckedIsHandedOff_data()
    {
        // found says whether the feed offers something newer, downloaded whether the package is
        // fetched at all. An older or equal build stops before the first, a forbidden package
        // address before the second, and a bad package only after both.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("a flipped byte") << "flip" << true << true;
        QTest::newRow("longer than the feed says") << "long" << true << true;
        QTest::newRow("shorter than the feed says") << "short" << true << true;
        QTest::newRow("signed with a key from the feed") << "feed key" << true << true;
        QTest::newRow("an older build") << "older" << false << false;
        QTest::newRow("the running build") << "same" << false << false;
        QTest::newRow("a package over plain http elsewhere") << "http" << true << false;
    }
    void nothingUncheckedIsHandedOff()
    {
        QFETCH(QString, fault);
        QFETCH(bool, found);
        QFETCH(bool, downloaded);
        Rig rig;
        Item item = rig.item();
        QByteArray served = package;
        if (fault == u"flip") {
            // Changes a single bit in the filler, 'x' to 'y'. The length still matches the feed,
            // so only the signature can tell.
            served[100] = char(served[100] ^ 0x01);
        } else if (fault == u"long") {
            served += "more";
        } else if (fault == u"short") {
            // The feed promises 40025 bytes and 40024 arrive. The signature fits what arrives, so
            // the length alone is wrong.
            item.length += 1;
        } else if (fault == u"feed key") {
            // This signature is valid for the key that the feed itself offers. The package must
            // still fail, because only the key built into the app counts.
            SigningKey other;
            item.signature = other.sign(package);
            item.extra = QStringLiteral("<publicKey>%1</publicKey>").arg(QString::fromLatin1(other.publicKey().toBase64()));
        } else if (fault == u"older") {
            item.build = 2;
        } else if (fault == u"same") {
            item.build = 3;
        } else if (fault == u"http") {
            // The .invalid domain is reserved and never resolves, so this address cannot reach a
            // real host.
            item.package = QStringLiteral("http://example.invalid/pkg.deb");
        }
        rig.serve({item}, served);
        rig.make();
        QVERIFY(rig.check());
        QVERIFY(rig.installer.handed.isEmpty());
        QCOMPARE(rig.updater->availableVersion().has_value(), found);
        // A refused package is a failure the user gets to see. Having nothing newer is not: the
        // engine simply returns to idle.
        QCOMPARE(rig.updater->engine()->stage(), found ? UpdateEngine::Stage::failed : UpdateEngine::Stage::idle);
        QCOMPARE(rig.requestsFor("/pkg.deb"), downloaded ? 1 : 0);
        // Neither the finished name nor the .part name used while downloading may stay behind
        // after a refusal.
        QVERIFY(!QFileInfo::exists(rig.folder.filePath(QStringLiteral("cache/updates/ostrel-5.deb"))));
        QVERIFY(!QFileInfo::exists(rig.folder.filePath(QStringLiteral("cache/updates/ostrel-5.deb.part"))));
        // The user is told why, until they dismiss it.
        QCOMPARE(rig.updater->progressShown(), found);
        QCOMPARE(rig.updater->progressFailed(), found);
        if (found) {
            QCOMPARE(rig.updater->progressText(), rig.updater->engine()->failure());
            rig.updater->dismissProgress();
            QVERIFY(!rig.updater->progressShown());
        }
    }

    // The package is checked on the worker pool: while the pool is busy the
    // check waits at that step with the event loop turning and the window
    // saying so; once the pool is free the package is handed off. Every step
    // of the check the user asked for was shown on the way.
    void theDownloadIsCheckedOnTheWorkerPool()
    {
        Rig rig;
        rig.serve({rig.item()});
        AppUpdater& updater = rig.make();
        UpdateEngine* engine = updater.engine();
        QStringList texts;
        // The signal may come several times with the same text, so only changes of text are kept.
        connect(&updater, &AppUpdater::progressChanged, this, [&] {
            if (texts.isEmpty() || texts.last() != updater.progressText())
                texts.append(updater.progressText());
        });
        // The pool has to be held before the check starts; otherwise the package could be checked
        // before the test gets to look.
        HeldWorkerPool held;
        updater.checkNow();
        QTRY_COMPARE_WITH_TIMEOUT(engine->stage(), UpdateEngine::Stage::verifying, 10000);
        // Real time passes here with events being handled, which gives a check running outside the
        // pool the chance to finish and be noticed.
        QTest::qWait(200);
        QCOMPARE(engine->stage(), UpdateEngine::Stage::verifying);
        QVERIFY(rig.installer.handed.isEmpty());
        QVERIFY(updater.progressShown());
        QCOMPARE(updater.progressText(), QStringLiteral("Checking the downloaded update…"));
        QCOMPARE(updater.progressVersions(),
                 QStringLiteral("Ostrel 1.5, replacing 1.4 on this computer (Office)"));
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(engine->stage(), UpdateEngine::Stage::handedOff, 10000);
        QCOMPARE(rig.installer.handed.size(), 1);
        QVERIFY(!updater.progressShown());
        // At least five: checking, one or more download texts, checking the package, opening the
        // installer, and the empty text at the end. The number of download texts varies, so the
        // later checks look at the first two and the last three only. This check also keeps at(1)
        // within the list.
        QVERIFY2(texts.size() >= 5, qPrintable(texts.join(u'|')));
        QCOMPARE(texts.first(), QStringLiteral("Checking for updates…"));
        QVERIFY2(texts.at(1).startsWith(QStringLiteral("Downloading the update…")), qPrintable(texts.at(1)));
        QCOMPARE(texts.mid(texts.size() - 3),
                 (QStringList{QStringLiteral("Checking the downloaded update…"),
                              QStringLiteral("Opening the package installer…"), QString()}));
    }

    // Once the installer has put the new program in place, the app starts it
    // and quits: at once with no sheet open; an open sheet is closed first,
    // and one that will not close holds the relaunch back 2 seconds at most.
    // Without a hand-off nothing is looked for; a program that cannot be
    // started leaves the app running.
    void theNewProgramStartsOnceInstalled_data()
    {
        QTest::addColumn<bool>("handOff");
        QTest::addColumn<QString>("sheet"); // none, "closes" or "stuck"
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("after"); // ms from the change being seen; -1: never
        QTest::newRow("no sheet open") << true << QString() << true << 0;
        QTest::newRow("a sheet that closes") << true << "closes" << true << 50;
        QTest::newRow("a sheet that stays") << true << "stuck" << true << 2000;
        QTest::newRow("no hand-off") << false << QString() << true << -1;
        QTest::newRow("the new program does not start") << true << QString() << false << 0;
    }
    void theNewProgramStartsOnceInstalled()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, handOff);
        QFETCH(QString, sheet);
        QFETCH(bool, starts);
        QFETCH(int, after);
        Rig rig;
        rig.launcher.works = starts;
        FakeWindow window(QStringLiteral("window"));
        FakeWindow settings(QStringLiteral("settings"));
        // A stuck sheet does not close when asked. With no sheet in the row this stays false and
        // the window has none attached.
        settings.stuck = sheet == u"stuck";
        if (!sheet.isEmpty())
            window.sheet = &settings;
        rig.sheets.list = {&window};
        // An empty feed lets the check finish normally without a hand-off, which is the case where
        // the changed program must be ignored.
        rig.serve(handOff ? QList<Item>{rig.item()} : QList<Item>{});
        rig.make();
        QVERIFY(rig.check());
        QCOMPARE(rig.installer.handed.size(), handOff ? 1 : 0);

        // The installer asks the user first: the program stays as it was.
        rig.scheduler.advance(5s);
        QVERIFY(rig.launcher.started.isEmpty());
        QVERIFY(rig.sheets.ended.isEmpty());
        rig.writeProgram("the new build, a little longer");
        // The change has to be noticed within this one second. The times in the column "after"
        // count from its end.
        rig.scheduler.advance(1s);
        if (after < 0) {
            rig.scheduler.advance(10s);
            QVERIFY(rig.launcher.started.isEmpty());
            QVERIFY(rig.sheets.ended.isEmpty());
            return;
        }
        // The sheet is asked to close as soon as the change is seen, but the start waits. For the
        // row with 50 ms nothing has started at 49 and the program starts at 50; for the stuck
        // sheet the same holds at 1999 and 2000.
        if (after > 0) {
            QCOMPARE(rig.sheets.ended, QStringList{QStringLiteral("settings")});
            rig.scheduler.advance(std::chrono::milliseconds(after - 1));
            QVERIFY(rig.launcher.started.isEmpty());
            rig.scheduler.advance(1ms);
        }
        QCOMPARE(rig.launcher.started, QStringList{rig.program});
        // Quitting depends on the launch having worked. If it fails, quitting would leave the user
        // with no app running.
        QCOMPARE(rig.quits, starts ? 1 : 0);
        // Ten more seconds show that the relaunch happens once and that a failed one is not tried
        // again.
        rig.scheduler.advance(10s);
        QCOMPARE(rig.launcher.started.size(), 1);
        QCOMPARE(rig.quits, starts ? 1 : 0);
    }

    // The package goes into its file as it comes, never whole in memory: at
    // every step the engine reports, the file holds what came so far.
    void aPackageIsWrittenAsItArrives()
    {
        Rig rig;
        // Larger than a loopback socket's buffers, so it cannot arrive in one read.
        const QByteArray large = QByteArray("!<arch>\n") + QByteArray(32 * 1024 * 1024, 'y');
        rig.serve({rig.item(large)}, large);
        rig.make();
        UpdateEngine* engine = rig.updater->engine();
        const QString part = rig.folder.filePath(QStringLiteral("cache/updates/ostrel-5.deb.part"));
        QList<qint64> reported;
        QList<qint64> onDisk;
        // Looks at the file at the moment of each report, since its size afterwards would say
        // nothing about the steps. Reports from other stages, with no bytes yet, or repeating the
        // last count are skipped.
        connect(engine, &UpdateEngine::changed, this, [&] {
            if (engine->stage() != UpdateEngine::Stage::downloading || engine->downloadedBytes() == 0)
                return;
            if (!reported.isEmpty() && reported.last() == engine->downloadedBytes())
                return;
            reported.append(engine->downloadedBytes());
            onDisk.append(QFileInfo(part).size());
        });
        QVERIFY(rig.check());
        QCOMPARE(engine->stage(), UpdateEngine::Stage::handedOff);
        QCOMPARE(rig.installer.contents, QList<QByteArray>{large});
        // With a single report the comparison of the two lists would show only the finished file.
        QVERIFY2(reported.size() > 1, "the package did not come in pieces");
        QCOMPARE(reported.last(), large.size());
        QCOMPARE(engine->downloadLength(), large.size());
        // Compared pair by pair: every count the engine reported was already the size of the file
        // on disk at that moment, so no bytes were waiting in a buffer.
        QCOMPARE(onDisk, reported);
        QVERIFY(!QFileInfo::exists(part));
    }

    void channelsChooseTheRelease_data()
    {
        // A default QJsonValue is null and stands for "nothing stored". Channel names are matched
        // with their case, so "Beta" falls back to stable, while "dev" without a dev feed falls
        // back to beta.
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("version");
        QTest::newRow("no choice") << QJsonValue() << "1.5";
        QTest::newRow("stable") << QJsonValue("stable") << "1.5";
        QTest::newRow("beta") << QJsonValue("beta") << "1.6b";
        QTest::newRow("Beta is no channel") << QJsonValue("Beta") << "1.5";
        QTest::newRow("dev without a dev feed") << QJsonValue("dev") << "1.6b";
    }
    void channelsChooseTheRelease()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, version);
        Rig rig;
        // Builds 5, 6 and 7 on stable, beta and dev. The newest build on an allowed channel wins:
        // stable sees only 5, while beta sees 5 and 6 and takes 6. All three share one package, as
        // only the choice matters.
        Item stable = rig.item();
        Item beta = rig.item();
        beta.version = QStringLiteral("1.6b");
        beta.build = 6;
        beta.channel = QStringLiteral("beta");
        Item dev = rig.item();
        dev.version = QStringLiteral("1.7d");
        dev.build = 7;
        dev.channel = QStringLiteral("dev");
        rig.serve({stable, beta, dev});
        QJsonObject preferences;
        if (!stored.isUndefined() && !stored.isNull())
            preferences.insert(QString::fromLatin1(AppUpdater::channelKey), stored);
        rig.make({.preferences = preferences});
        QVERIFY(rig.check());
        QCOMPARE(rig.updater->availableVersion(), std::optional<QString>(version));
        // The feed is asked without a token: there is no dev feed.
        QVERIFY(!rig.server.requests().at(0).hasHeader("Authorization"));
        // The stored choice stays as it was.
        QCOMPARE(rig.defaults->value(QString::fromLatin1(AppUpdater::channelKey)),
                 stored.isNull() ? QJsonValue(QJsonValue::Undefined) : stored);
    }

    // The dev feed's token goes to the dev feed alone: not to the package's
    // host, and not along a redirect to another origin.
    void theDevFeedTokenStaysWithItsOrigin()
    {
        Rig rig;
        // A second server has its own port and is therefore another origin, though both run on
        // 127.0.0.1.
        FakeServer packages;
        Item dev = rig.item();
        dev.version = QStringLiteral("1.7d");
        dev.build = 7;
        dev.channel = QStringLiteral("dev");
        dev.package = packages.address() + QStringLiteral("/pkg.deb");
        rig.server.route("GET", "/dev.xml", FakeReply::json(200, feed({dev})));
        packages.route("GET", "/pkg.deb", FakeReply::json(200, package));
        const QString devURL = rig.server.address() + QStringLiteral("/dev.xml");
        // The secret must be in the store before make(), which waits until the dev feed has been
        // read.
        rig.secrets->secrets.insert(DevFeed::preferenceKey,
                                    QByteArray("{\"url\":\"") + devURL.toUtf8() + "\",\"token\":\"s3cret\"}");
        rig.make({.preferences = {{QString::fromLatin1(AppUpdater::channelKey), "dev"}}});
        QCOMPARE(rig.updater->effectiveChannel(), UpdateChannel::dev);
        // The dev channel takes in beta as well. Stable releases carry no channel and so need no
        // entry in the set.
        QCOMPARE(rig.updater->allowedChannels(), (QSet<QString>{"beta", "dev"}));
        QVERIFY(rig.check());
        QCOMPARE(rig.installer.handed.size(), 1);
        QCOMPARE(rig.server.requests().at(0).header("Authorization"), QByteArray("Bearer s3cret"));
        QCOMPARE(packages.requests().size(), 1);
        QVERIFY(!packages.requests().at(0).hasHeader("Authorization"));

        // Now the dev feed sends the check elsewhere: the redirect is not followed.
        rig.server.route("GET", "/dev.xml", FakeReply::redirect(302, packages.address().toUtf8() + "/dev.xml"));
        QVERIFY(rig.check());
        QVERIFY(packages.barrier());
        // Still the one package request from before. The barrier comes first so that a followed
        // redirect would have shown up in this count.
        QCOMPARE(packages.requests().size(), 1);
        QCOMPARE(rig.updater->engine()->stage(), UpdateEngine::Stage::failed);
    }

    void aDevFeedMustBeAnAllowedAddress()
    {
        Rig rig;
        rig.serve({rig.item()});
        rig.secrets->secrets.insert(DevFeed::preferenceKey,
                                    "{\"url\":\"http://feeds.example.com/dev.xml\",\"token\":\"s3cret\"}");
        rig.make({.preferences = {{QString::fromLatin1(AppUpdater::channelKey), "dev"}}});
        // The dev feed is kept although it is not used: plain http is refused for a named host,
        // while the test above uses it on 127.0.0.1. The channel drops to beta, and the check goes
        // to the build's own feed without the token.
        QVERIFY(rig.updater->devFeed());
        QCOMPARE(rig.updater->effectiveChannel(), UpdateChannel::beta);
        QCOMPARE(rig.updater->feedAddress(), QUrl(rig.server.address() + QStringLiteral("/feed.xml")));
        QVERIFY(rig.check());
        QVERIFY(!rig.server.requests().at(0).hasHeader("Authorization"));
    }

    void droppingTheDevFeedFallsBackToBeta()
    {
        Rig rig;
        rig.serve({rig.item()});
        rig.secrets->secrets.insert(DevFeed::preferenceKey, "{\"url\":\"https://feeds.example.com/dev.xml\",\"token\":\"t\"}");
        rig.make({.preferences = {{QString::fromLatin1(AppUpdater::channelKey), "dev"}}});
        UpdateItem found;
        found.displayVersion = QStringLiteral("1.5");
        // The found update is put in by hand, so the test needs no check and never contacts the
        // dev feed's address.
        rig.updater->noteFoundUpdate(found);
        QCOMPARE(rig.updater->effectiveChannel(), UpdateChannel::dev);

        // Dropping the feed has several effects: the stored choice changes from dev to beta, the
        // found update is forgotten and the secret is removed. The first two show at once; the
        // removal from the store may take longer and is waited for.
        rig.updater->setDevFeed(std::nullopt);
        QCOMPARE(rig.updater->channel(), UpdateChannel::beta);
        QCOMPARE(rig.defaults->value(QString::fromLatin1(AppUpdater::channelKey)), QJsonValue("beta"));
        QCOMPARE(rig.updater->availableVersion(), std::nullopt);
        QTRY_VERIFY(rig.secrets->secrets.isEmpty());
    }

    // A dev feed left in the preferences moves into the secret store.
    void anOldDevFeedMovesOutOfThePreferences()
    {
        Rig rig;
        const QJsonObject old{{"url", "https://feeds.example.com/dev.xml"}, {"token", "s3cret"}};
        rig.make({.preferences = {{DevFeed::preferenceKey, old}}});
        QCOMPARE(rig.updater->devFeed(),
                 std::optional<DevFeed>(DevFeed{QStringLiteral("https://feeds.example.com/dev.xml"), "s3cret"}));
        // The token has to be in the secret store by the time it is gone from the preferences, or
        // it would be lost. make() has already waited for the dev feed, so these checks need no
        // waiting of their own.
        QVERIFY(rig.secrets->secrets.value(DevFeed::preferenceKey).contains("s3cret"));
        QVERIFY(!rig.defaults->contains(DevFeed::preferenceKey));
    }

    void whenTheUpdaterMayStart_data()
    {
        QTest::addColumn<bool>("testRunner");
        QTest::addColumn<LaunchGuard::Mode::Kind>("mode");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("buildFeed");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("configured");
        // A placeholder, because the rows are built before any Rig exists and the server's address
        // is not known yet. The test replaces it below.
        const QString local = QStringLiteral("<server>");
        using K = LaunchGuard::Mode::Kind;
        QTest::newRow("normal") << false << K::normal << QStringList() << local << true << true;
        QTest::newRow("under a test runner") << true << K::normal << QStringList() << local << true << false;
        QTest::newRow("tests launch") << false << K::tests << QStringList() << local << true << false;
        QTest::newRow("fixture launch") << false << K::fixture << QStringList() << local << true << false;
        QTest::newRow("no key") << false << K::normal << QStringList() << local << false << false;
        QTest::newRow("no feed") << false << K::normal << QStringList() << QString() << true << false;
        // An override of nothing but white space counts as none, so the build's feed is used and
        // the updater starts.
        QTest::newRow("blank override") << false << K::normal << QStringList{"-ostrel.updateFeedURL", "  \n"} << local
                                        << true << true;
        // A refused override does not fall back to the build's feed: that feed is present and
        // allowed here, yet the updater stays off. The row with the capitals behaves the same way.
        QTest::newRow("override over plain http elsewhere")
            << false << K::normal << QStringList{"-ostrel.updateFeedURL", "http://feeds.example.com/a.xml"} << local
            << true << false;
        QTest::newRow("override in capitals")
            << false << K::normal << QStringList{"-ostrel.updateFeedURL", "HTTPS://feeds.example.com/a.xml"} << local
            << true << false;
        // The build has no feed of its own in this row, so the override alone is enough to
        // configure the updater.
        QTest::newRow("https override") << false << K::normal
                                        << QStringList{"-ostrel.updateFeedURL", "https://feeds.example.com/a.xml"}
                                        << QString() << true << true;
    }
    void whenTheUpdaterMayStart()
    {
        QFETCH(bool, testRunner);
        QFETCH(LaunchGuard::Mode::Kind, mode);
        QFETCH(QStringList, arguments);
        QFETCH(QString, buildFeed);
        QFETCH(bool, withKey);
        QFETCH(bool, configured);
        Rig rig;
        rig.serve({rig.item()});
        if (buildFeed == u"<server>")
            buildFeed = rig.server.address() + QStringLiteral("/feed.xml");
        // An unset key makes the rig fill in its own; an empty string that is set stands for a
        // build without a key.
        rig.make({.arguments = arguments, .testRunner = testRunner, .mode = mode, .buildFeed = buildFeed,
                  .publicKey = withKey ? std::nullopt : std::optional<QString>(QString())});
        QCOMPARE(rig.updater->isConfigured(), configured);
        QCOMPARE(rig.updater->canCheckForUpdates(), configured);
        // A configured updater has shown what this test asks of it. The rest is for the rows where
        // nothing may start.
        if (configured)
            return;
        // Nothing starts: no check, now or later.
        rig.updater->checkNow();
        // The fake clock jumps a whole day and more at once, so a check left scheduled would run
        // here and be counted below.
        rig.scheduler.advance(std::chrono::hours(25));
        QVERIFY(rig.server.barrier());
        QCOMPARE(rig.server.requests().size(), 0);
    }

    void backgroundChecksOnlyAnnounce()
    {
        Rig rig;
        rig.serve({rig.item()});
        rig.make();
        bool everShown = false;
        // Remembers any moment at which progress was shown, even one that had passed again before
        // the final check.
        connect(rig.updater.get(), &AppUpdater::progressChanged, this,
                [&] { everShown = everShown || rig.updater->progressShown(); });
        rig.scheduler.advance(UpdateEngine::firstCheckDelay);
        QTRY_COMPARE(rig.updater->availableVersion(), std::optional<QString>(QStringLiteral("1.5")));
        QVERIFY(rig.server.barrier());
        // A background check reads the feed and stops there: the package is neither downloaded nor
        // handed off until the user asks.
        QCOMPARE(rig.requestsFor("/pkg.deb"), 0);
        QVERIFY(rig.installer.handed.isEmpty());
        // A check nobody asked for shows no progress.
        QVERIFY(!everShown);

        // Switching the channel clears what was found and checks again soon.
        rig.updater->setChannel(UpdateChannel::beta);
        // Cleared at once, before any new check has run. The same 1.5 is found again below,
        // because beta also takes stable releases.
        QCOMPARE(rig.updater->availableVersion(), std::nullopt);
        rig.scheduler.advance(UpdateEngine::resetDelay);
        QTRY_COMPARE(rig.updater->availableVersion(), std::optional<QString>(QStringLiteral("1.5")));
        // One request for the first background check and one after the switch: changing the
        // channel leads to a single new check.
        QCOMPARE(rig.requestsFor("/feed.xml"), 2);
    }
};

// The test class is declared in this source file, so its moc output has to be included after it;
// without that, linking fails for want of the class's meta-object.
OSTREL_TEST_GUILESS_MAIN(TestAppUpdater)
#include "tst_appupdater.moc"
