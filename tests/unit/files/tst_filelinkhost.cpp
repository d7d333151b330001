// Clicks on the app's own file links: Ctrl opens, Alt reveals, a plain click
// shows the menu; a program, script or desktop entry is revealed instead of
// opened; paths become links only through the app's own renderer.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "files/FileLinkHost.h"
#include "files/FileLinkResolver.h"
#include "message/InternalLinks.h"
#include "platform/FileDesk.h"
#include "shell/AppUI.h"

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

} // namespace

class TestFileLinkHost : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingDesk m_desk;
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
        FileDesk::setShared(&m_desk);
    }
    void cleanupTestCase() { FileDesk::setShared(nullptr); }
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

        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("Ctrl opens a document") << "notes.txt" << ctrl << "notes.txt" << "" << false;
        QTest::newRow("Ctrl and Alt: Ctrl wins") << "notes.txt" << (ctrl | alt) << "notes.txt" << "" << false;
        QTest::newRow("Alt reveals") << "notes.txt" << alt << "" << "notes.txt" << false;
        QTest::newRow("plain click: the menu") << "notes.txt" << 0 << "" << "" << true;
        QTest::newRow("a script is revealed") << "install.sh" << ctrl << "" << "install.sh" << false;
        QTest::newRow("a script without extension") << "tool" << ctrl << "" << "tool" << false;
        QTest::newRow("a desktop entry") << "app.desktop" << ctrl << "" << "app.desktop" << false;
        QTest::newRow("a missing file: the menu") << "gone.txt" << ctrl << "" << "" << true;
    }
    void clicks()
    {
        QFETCH(QString, path);
        QFETCH(int, modifiers);
        QFETCH(QString, opened);
        QFETCH(QString, revealed);
        QFETCH(bool, menu);
        FileLinkHost host;
        host.setServerOnThisComputer(true);
        host.setWorkspaceFolder(m_root);
        QSignalSpy done(&host, &FileLinkHost::activationDone);
        host.activateFile(path, modifiers);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000); // may come at once
        QCOMPARE(!host.menuItems().isEmpty(), menu);
        if (!opened.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m_desk.opened, QList<QUrl>{QUrl::fromLocalFile(m_root + u'/' + opened)}, 5000);
        if (!revealed.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m_desk.revealed, QList<QUrl>{QUrl::fromLocalFile(m_root + u'/' + revealed)}, 5000);
        if (opened.isEmpty())
            QVERIFY(m_desk.opened.isEmpty());
    }

    void menuOpenOfAScriptReveals()
    {
        FileLinkHost host;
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
        FileLinkHost host;
        host.setEnvironmentName(QStringLiteral("Studio"));
        QSignalSpy done(&host, &FileLinkHost::activationDone);
        host.activateFile(m_root + QStringLiteral("/notes.txt"), Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000); // may come at once
        QVERIFY(m_desk.opened.isEmpty());
        QCOMPARE(host.menuItems()[0].title, QStringLiteral("On Studio"));
    }

    void pictureClicks()
    {
        FileLinkHost host;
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
        ui.setPaletteOpen(true);
        ui.setEnvironmentSwitcherOpen(true);
        host.openPicture(web(QStringLiteral("b.png")), message, false);
        QVERIFY(ui.gallery());
        QCOMPARE(ui.gallery()->images.size(), 3);
        QCOMPARE(ui.gallery()->index, 1);
        QVERIFY(!ui.paletteOpen());
        QVERIFY(!ui.environmentSwitcherOpen());

        // A picture that is not among them, or without a message, opens alone.
        host.openPicture(web(QStringLiteral("z.png")), message, false);
        QCOMPARE(ui.gallery()->images.size(), 1);
        host.openPicture(web(QStringLiteral("a.png")), std::nullopt, false);
        QCOMPARE(ui.gallery()->images.size(), 1);

        // With Ctrl held, or while a sheet is open, the web picture goes to the browser instead.
        ui.setGallery(std::nullopt);
        host.openPicture(web(QStringLiteral("a.png")), message, true);
        QVERIFY(!ui.gallery());
        QCOMPARE(m_desk.opened, QList<QUrl>{QUrl(QStringLiteral("https://h.example/a.png"))});
        ui.showSheet(AppUI::SheetKind::Settings);
        host.openPicture(web(QStringLiteral("b.png")), message, false);
        QVERIFY(!ui.gallery());
        QCOMPARE(m_desk.opened.size(), 2);
        // A served picture has no address of its own outside the app: nothing happens.
        host.openPicture(PreviewImage{PreviewImage::Served{QUrl(QStringLiteral("http://127.0.0.1:1/api/files/image")), "a.png"},
                                      QStringLiteral("a.png"), std::nullopt},
                         message, true);
        QCOMPARE(m_desk.opened.size(), 2);
        QVERIFY(m_desk.revealed.isEmpty());
    }

    void codeBecomesALinkOnlyWhenItExists()
    {
        FileLinkHost host;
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

QTEST_GUILESS_MAIN(TestFileLinkHost)
#include "tst_filelinkhost.moc"
