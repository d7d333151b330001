/*
 * Generates small one-colour PNGs, serves them from a fake HTTP server, and keeps files in a
 * temporary folder that is deleted with the fixture. The constructor sets the routes, puts the
 * recording desk into the services and makes the folder; the destructor takes the desk and the
 * folder away again. A gallery carries just addresses on that server, so requestCount() tells a
 * test how many requests have been made to it.
 */
#include "FilesFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include "support/FakeServer.h"
#include "support/HeldWorkerPool.h"

using namespace ostrel;

namespace {

QByteArray png(QColor colour)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

FilesFixture::FilesFixture(ViewServices& services)
    : m_server(std::make_unique<test::FakeServer>())
    , m_services(&services)
{
    m_server->route("GET", "/red.png", test::FakeReply::json(200, png(QColor(0xd0, 0x40, 0x40))));
    m_server->route("GET", "/green.png", test::FakeReply::json(200, png(QColor(0x40, 0xa0, 0x50))));
    m_server->route("GET", "/blue.png", test::FakeReply::json(200, png(QColor(0x40, 0x60, 0xd0))));
    m_server->route("GET", "/missing.png", test::FakeReply::json(404, "{}"));
    services.setFileDesk(&m_desk);
    // A folder of its own: the fixture is made again for each test file, and
    // test programs of other build trees may run at the same time.
    static int made = 0;
    // The process id keeps programs apart and the counter keeps fixtures of one program apart:
    // process 4242 gets names ending in 4242-1, then 4242-2.
    m_folder = QDir::tempPath() + QStringLiteral("/ostrel-viewer-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
    // Process ids are reused, so a run that crashed may have left a folder of the same name with
    // old files in it.
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder);
}

FilesFixture::~FilesFixture()
{
    // Done by hand because the members would go in reverse order of declaration, which destroys
    // the desk before the held workers.
    m_heldWorkers.reset();
    // The services may be gone already, which leaves the QPointer null, and a desk that was put in
    // later by someone else must stay.
    if (m_services && m_services->fileDesk() == &m_desk)
        m_services->setFileDesk(nullptr);
    QDir(m_folder).removeRecursively();
}

void FilesFixture::openGallery(AppUI* ui, int index, bool missing)
{
    const auto picture = [this](const QString& path, const QString& name, const QString& caption) {
        return PreviewImage{PreviewImage::Remote{QUrl(m_server->address() + path)}, name, caption};
    };
    ImageGallery gallery;
    // There are three pictures with or without `missing`, so indexes 0 to 2 each name one.
    gallery.images = {picture(QStringLiteral("/red.png"), QStringLiteral("Red"), QStringLiteral("The first picture")),
                      missing ? picture(QStringLiteral("/missing.png"), QStringLiteral("Gone"), {})
                              : picture(QStringLiteral("/green.png"), QStringLiteral("Green"), {}),
                      picture(QStringLiteral("/blue.png"), QStringLiteral("Blue"), QStringLiteral("The last one"))};
    gallery.index = index;
    ui->sheets()->setGallery(gallery);
}

int FilesFixture::requestCount() const
{
    return int(m_server->requests().size());
}

QString FilesFixture::temporaryFolder() const
{
    return m_folder;
}

QString FilesFixture::writeFile(const QString& name, const QByteArray& text)
{
    QDir().mkpath(m_folder);
    const QString path = m_folder + u'/' + name;
    QFile f(path);
    // A file that cannot be opened or is written short gives an empty path. Otherwise the file
    // closes on return, so its bytes are flushed before the caller uses the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    return path;
}

QString FilesFixture::writePicture(const QString& name, const QString& colour)
{
    return writeFile(name, png(QColor::fromString(colour)));
}

QByteArray FilesFixture::fileBytes(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 FilesFixture::fileSize(const QString& path) const
{
    return QFileInfo(path).size();
}

QString FilesFixture::screenshotPath(const QString& name) const
{
    return QStringLiteral(OSTREL_SCREENSHOT_DIR) + u'/' + name;
}

void FilesFixture::holdWorkers()
{
    // Holds do not nest: a second call keeps the first pool, and a single releaseWorkers() ends
    // it.
    if (!m_heldWorkers)
        m_heldWorkers = std::make_unique<test::HeldWorkerPool>();
}

void FilesFixture::releaseWorkers()
{
    m_heldWorkers.reset();
}
