#pragma once
// What the picture viewer's view tests need: a real HTTP server with three
// pictures of different colours (and one address that answers 404), galleries
// of them set on a window's AppUI, and a desktop stand-in that records what
// would have been opened or revealed.

#include <memory>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "platform/FileDesk.h"
#include "settings/ViewServices.h"
#include "window/AppUI.h"

namespace ostrel::test {
class FakeServer;
class HeldWorkerPool;
}

class RecordingDesk : public ostrel::FileDesk {
public:
    QStringList opened;
    QStringList revealed;
    void open(const QUrl& url) override { opened.append(url.toString()); }
    void reveal(const QList<QUrl>& files) override
    {
        for (const QUrl& f : files)
            revealed.append(f.toString());
    }
};

class FilesFixture : public QObject {
    Q_OBJECT

public:
    // Puts its desk in as the desktop of `services`.
    explicit FilesFixture(ostrel::ViewServices& services);
    ~FilesFixture() override;

    // Pictures "Red", "Green" and "Blue" (with captions); `missing` puts an
    // address that answers 404 in the second place. Opens at `index`.
    Q_INVOKABLE void openGallery(ostrel::AppUI* ui, int index, bool missing);
    Q_INVOKABLE int requestCount() const;
    Q_INVOKABLE QStringList opened() const { return m_desk.opened; }
    Q_INVOKABLE QStringList revealed() const { return m_desk.revealed; }
    // Writes `text` to `name` in the temporary folder; its full path.
    Q_INVOKABLE QString writeFile(const QString& name, const QByteArray& text);
    // A 320 × 200 PNG of one colour ("#rrggbb"); its full path.
    Q_INVOKABLE QString writePicture(const QString& name, const QString& colour);
    Q_INVOKABLE QString temporaryFolder() const;
    Q_INVOKABLE QByteArray fileBytes(const QString& path) const;
    // 0 while the file is not there.
    Q_INVOKABLE qint64 fileSize(const QString& path) const;
    Q_INVOKABLE QString screenshotPath(const QString& name) const;
    // Keeps the shared worker pool busy until released: work handed to it waits.
    Q_INVOKABLE void holdWorkers();
    Q_INVOKABLE void releaseWorkers();

private:
    std::unique_ptr<ostrel::test::FakeServer> m_server;
    std::unique_ptr<ostrel::test::HeldWorkerPool> m_heldWorkers;
    RecordingDesk m_desk;
    QPointer<ostrel::ViewServices> m_services;
    QString m_folder;
};
