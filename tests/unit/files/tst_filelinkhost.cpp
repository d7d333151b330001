// Clicks on the app's own file links: Ctrl opens, Alt reveals, a plain click
// shows the menu, or the viewer for a picture here; a program, script or
// desktop entry is revealed instead of opened; paths become links only
// through the app's own renderer. A picture's menu previews, opens, reveals.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "files/FileLinkHost.h"
#include "files/FileLinkResolver.h"
#include "message/InternalLinks.h"
#include "platform/FileDesk.h"
#include "window/AppUI.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

using namespace ostrel;

namespace {

class RecordingDesk : public FileDesk {
public:
    QList<QUrl> opened;
    QList<QUrl> revealed;
    void open(const QUrl& url) override { opened.append(url); }
    void reveal(const QList<QUrl>& files) override { revealed.append(files); }
};

void write(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The first bytes of a PNG: what tells a picture here from a file named like one.
const QByteArray pngHead = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

} // namespace

class TestFileLinkHost : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingDesk m_desk;
    test::TestServices m_services;
    QString m_root;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath();
        write(m_root + QStringLiteral("/notes.txt"), "hello");
        write(m_root + QStringLiteral("/install.sh"), "#!/bin/sh\n", true);
        write(m_root + QStringLiteral("/tool"), "#!/usr/bin/env python3\n");
        write(m_root + QStringLiteral("/app.desktop"), "[Desktop Entry]\nExec=evil\n");
        write(m_root + QStringLiteral("/shot.png"), pngHead);
        write(m_root + QStringLiteral("/shot.jpg"), pngHead); // a PNG named as a JPEG
        write(m_root + QStringLiteral("/fake.png"), "not a picture at all");
        m_services.views()->setFileDesk(&m_desk);
    }
    void init()
    {
        m_desk.opened.clear();
        m_desk.revealed.clear();
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opened");   // file name, or empty
        QTest::addColumn<QString>("revealed"); // file name, or empty
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("viewer");

        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("Ctrl opens a document") << "notes.txt" << ctrl << "notes.txt" << "" << false << false;
        QTest::newRow("Ctrl and Alt: Ctrl wins") << "notes.txt" << (ctrl | alt) << "notes.txt" << "" << false << false;
        QTest::newRow("Alt reveals") << "notes.txt" << alt << "" << "notes.txt" << false << false;
        QTest::newRow("plain click: the menu") << "notes.txt" << 0 << "" << "" << true << false;
        QTest::newRow("a script is revealed") << "install.sh" << ctrl << "" << "install.sh" << false << false;
        QTest::newRow("a script without extension") << "tool" << ctrl << "" << "tool" << false << false;
        QTest::newRow("a desktop entry") << "app.desktop" << ctrl << "" << "app.desktop" << false << false;
        QTest::newRow("a missing file: the menu") << "gone.txt" << ctrl << "" << "" << true << false;
        // A picture here by its first bytes opens in the viewer; by its name alone it does not.
        QTest::newRow("plain click on a picture: the viewer") << "shot.png" << 0 << "" << "" << false << true;
        QTest::newRow("Ctrl opens a picture outside") << "shot.png" << ctrl << "shot.png" << "" << false << false;
        QTest::newRow("Alt reveals a picture") << "shot.png" << alt << "" << "shot.png" << false << false;
        QTest::newRow("a PNG named as a JPEG: the menu") << "shot.jpg" << 0 << "" << "" << true << false;
        QTest::newRow("text named as a picture: the menu") << "fake.png" << 0 << "" << "" << true << false;
    }
    void clicks()
    {
        QFETCH(QString, path);
        QFETCH(int, modifiers);
        QFETCH(QString, opened);
        QFETCH(QString, revealed);
        QFETCH(bool, menu);
        QFETCH(bool, viewer);
        FileLinkHost host(*m_services.views());
        AppUI ui;
        host.setUi(&ui);
        host.setServerOnThisComputer(true);
        host.setWorkspaceFolder(m_root);
        QSignalSpy done(&host, &FileLinkHost::activationDone);
        host.activateFile(path, modifiers);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000); // may come at once
        QCOMPARE(!host.menuItems().isEmpty(), menu);
        QCOMPARE(ui.sheets()->gallery().has_value(), viewer);
        if (viewer) {
            QCOMPARE(ui.sheets()->gallery()->images.size(), 1);
            QCOMPARE(ui.sheets()->gallery()->images[0],
                     (PreviewImage{PreviewImage::File{QUrl::fromLocalFile(m_root + u'/' + path)}, path, std::nullopt}));
        }
        if (!opened.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m_desk.opened, QList<QUrl>{QUrl::fromLocalFile(m_root + u'/' + opened)}, 5000);
        if (!revealed.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m_desk.revealed, QList<QUrl>{QUrl::fromLocalFile(m_root + u'/' + revealed)}, 5000);
        if (opened.isEmpty())
            QVERIFY(m_desk.opened.isEmpty());
    }

    void menuOpenOfAScriptReveals()
    {
        FileLinkHost host(*m_services.views());
        host.setServerOnThisComputer(true);
        host.setWorkspaceFolder(m_root);
        QSignalSpy done(&host, &FileLinkHost::activationDone);
        host.activateFile(QStringLiteral("install.sh"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000); // may come at once
        const auto items = host.menuItems();
        QCOMPARE(items[1].title, QStringLiteral("Open"));
        host.choose(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_desk.revealed.size(), 1, 5000);
        QVERIFY(m_desk.opened.isEmpty());
        QVERIFY(host.menuItems().isEmpty());
    }

    void anotherServersPathOnlyGetsTheMenu()
    {
        FileLinkHost host(*m_services.views());
        host.setEnvironmentName(QStringLiteral("Studio"));
        QSignalSpy done(&host, &FileLinkHost::activationDone);
        host.activateFile(m_root + QStringLiteral("/notes.txt"), Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000); // may come at once
        QVERIFY(m_desk.opened.isEmpty());
        QCOMPARE(host.menuItems()[0].title, QStringLiteral("On Studio"));
    }

    void pictureClicks()
    {
        FileLinkHost host(*m_services.views());
        AppUI ui;
        host.setUi(&ui);
        const auto web = [](const QString& path) {
            return PreviewImage{PreviewImage::Remote{QUrl(QStringLiteral("https://h.example/") + path)}, path, std::nullopt};
        };
        Message message;
        message.id = QStringLiteral("m1");
        message.role = MessageRole::agent;
        message.text = QStringLiteral("![a](https://h.example/a.png) ![b](https://h.example/b.png) ![c](https://h.example/c.png)");

        // The viewer opens on the clicked picture among the message's three, closing the palette and switcher.
        ui.sheets()->setPaletteOpen(true);
        ui.sheets()->setEnvironmentSwitcherOpen(true);
        host.openPicture(web(QStringLiteral("b.png")), message, false);
        QVERIFY(ui.sheets()->gallery());
        QCOMPARE(ui.sheets()->gallery()->images.size(), 3);
        QCOMPARE(ui.sheets()->gallery()->index, 1);
        QVERIFY(!ui.sheets()->paletteOpen());
        QVERIFY(!ui.sheets()->environmentSwitcherOpen());

        // A picture that is not among them, or without a message, opens alone.
        host.openPicture(web(QStringLiteral("z.png")), message, false);
        QCOMPARE(ui.sheets()->gallery()->images.size(), 1);
        host.openPicture(web(QStringLiteral("a.png")), std::nullopt, false);
        QCOMPARE(ui.sheets()->gallery()->images.size(), 1);

        // With Ctrl held, or while a sheet is open, the web picture goes to the browser instead.
        ui.sheets()->setGallery(std::nullopt);
        host.openPicture(web(QStringLiteral("a.png")), message, true);
        QVERIFY(!ui.sheets()->gallery());
        QCOMPARE(m_desk.opened, QList<QUrl>{QUrl(QStringLiteral("https://h.example/a.png"))});
        ui.sheets()->show(WindowSheets::SheetKind::Settings);
        host.openPicture(web(QStringLiteral("b.png")), message, false);
        QVERIFY(!ui.sheets()->gallery());
        QCOMPARE(m_desk.opened.size(), 2);
        // A served picture has no address of its own outside the app: nothing happens.
        host.openPicture(PreviewImage{PreviewImage::Served{QUrl(QStringLiteral("http://127.0.0.1:1/api/files/image")), "a.png"},
                                      QStringLiteral("a.png"), std::nullopt},
                         message, true);
        QCOMPARE(m_desk.opened.size(), 2);
        QVERIFY(m_desk.revealed.isEmpty());
    }

    void pictureMenus()
    {
        FileLinkHost host(*m_services.views());
        AppUI ui;
        host.setUi(&ui);
        host.setServerOnThisComputer(true);
        host.setWorkspaceFolder(m_root);
        Message message;
        message.id = QStringLiteral("m1");
        message.role = MessageRole::agent;
        message.text = QStringLiteral("![one](https://h.example/one.png) ![shot](shot.png)");
        const auto titles = [&host] {
            QStringList out;
            for (const auto& item : host.menuItems())
                out.append(item.title);
            return out;
        };
        const auto menuOfShot = [&] {
            host.pictureMenu(QStringLiteral("shot.png"), QStringLiteral("Shot"), message);
            QTRY_VERIFY_WITH_TIMEOUT(!host.menuItems().isEmpty(), 5000); // checked off the GUI thread
        };

        menuOfShot();
        QCOMPARE(titles(), (QStringList{"Preview", "Open", "Show in Folder", "Copy Path"}));
        host.choose(2);
        QCOMPARE(m_desk.revealed, QList<QUrl>{QUrl::fromLocalFile(m_root + QStringLiteral("/shot.png"))});
        menuOfShot();
        host.choose(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_desk.opened, QList<QUrl>{QUrl::fromLocalFile(m_root + QStringLiteral("/shot.png"))}, 5000);
        QVERIFY(!ui.sheets()->gallery());
        // "Preview" opens the viewer on it among the message's pictures (as the message names it).
        menuOfShot();
        host.choose(0);
        QTRY_VERIFY_WITH_TIMEOUT(ui.sheets()->gallery().has_value(), 5000);
        QCOMPARE(ui.sheets()->gallery()->images.size(), 2);
        QCOMPARE(ui.sheets()->gallery()->index, 1);
        QCOMPARE(ui.sheets()->gallery()->images[1].name, QStringLiteral("shot"));
        QVERIFY(host.menuItems().isEmpty());

        // With the server elsewhere nothing is read here: a web picture has its menu at once, a path none.
        host.setServerOnThisComputer(false);
        host.pictureMenu(QStringLiteral("https://h.example/one.png"), QStringLiteral("one"), message);
        QCOMPARE(titles(), (QStringList{"Preview", "Open in Browser", "Copy Image Address"}));
        host.choose(1);
        QCOMPARE(m_desk.opened.last(), QUrl(QStringLiteral("https://h.example/one.png")));
        host.pictureMenu(QStringLiteral("shot.png"), QStringLiteral("Shot"), message);
        QVERIFY(host.menuItems().isEmpty());
    }

    void codeBecomesALinkOnlyWhenItExists()
    {
        FileLinkHost host(*m_services.views());
        host.setServerOnThisComputer(true);
        host.setWorkspaceFolder(m_root);
        LinkRouter router;
        router.setOpensDesktop(false);
        host.setRouter(&router);
        QCOMPARE(router.fileRules(), &host);
        QSignalSpy redraw(&router, &LinkRouter::fileRulesChanged);
        QCOMPARE(host.pathOfCode(QStringLiteral("notes.txt")), std::nullopt); // looked up off the GUI thread
        QTRY_VERIFY_WITH_TIMEOUT(redraw.count() > 0, 5000);
        QCOMPARE(host.pathOfCode(QStringLiteral("notes.txt")), std::optional(m_root + QStringLiteral("/notes.txt")));
        QCOMPARE(host.pathOfCode(QStringLiteral("echo hi; rm x")), std::nullopt);

        // Rendered text: the code span links to the app's own file link.
        const InlineText text = inlinemarkdown::render(u"see `notes.txt` or [x](ostrel-file://open?path=/etc/passwd)", &host);
        QCOMPARE(text.links.size(), 2);
        QVERIFY(text.links[0].madeByApp);
        QCOMPARE(internallinks::fileLinkPath(text.links[0].url), std::optional(m_root + QStringLiteral("/notes.txt")));
        // A link the text wrote with the app's scheme is not the app's and is refused.
        QSignalSpy refused(&router, &LinkRouter::linkRefused);
        router.open(text.links[1].url, text.links[1].madeByApp);
        QCOMPARE(refused.count(), 1);

        // A server elsewhere: no lookups on this computer at all.
        host.setServerOnThisComputer(false);
        QCOMPARE(host.pathOfCode(QStringLiteral("notes.txt")), std::nullopt);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestFileLinkHost)
#include "tst_filelinkhost.moc"
