#pragma once
// PortalFileChooser: the desktop's own file chooser through the desktop
// portal (org.freedesktop.portal.FileChooser): OpenFile and SaveFile, each
// answered later by its request object's Response signal. No portal, or one
// without a file chooser, is `unavailable`; a chooser that ends without a
// choice for another reason than the user's cancel, or a portal that leaves
// the bus meanwhile, is `failed`. Main thread.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include "platform/FileChooser.h"

class QDBusServiceWatcher;

namespace ostrel {

class PortalFileChooser : public FileChooser {
public:
    explicit PortalFileChooser(QDBusConnection bus);

    QCoro::Task<FileChooserResult> choose(FileChooserRequest request) override;

    // The options of the portal's call for a request.
    static QVariantMap options(const FileChooserRequest& request, const QString& token);

private:
    QDBusConnection m_bus;
    quint64 m_requests = 0;
};

// One portal request's answer: its Response signal, or the portal leaving
// the bus. Lives on the task that waits for it.
class PortalRequestWaiter : public QObject {
    Q_OBJECT
public:
    explicit PortalRequestWaiter(QDBusConnection bus);
    ~PortalRequestWaiter() override;
    // Listens at `path` from now on (and no longer at an earlier path).
    void listen(const QString& path);

    bool answered() const { return m_answered; }
    uint response() const { return m_response; }
    QVariantMap results() const { return m_results; }

signals:
    void finished();

private slots:
    void onResponse(const QDBusMessage& message);

private:
    void finish(uint response, QVariantMap results);

    QDBusConnection m_bus;
    QString m_path;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_answered = false;
    uint m_response = 2;
    QVariantMap m_results;
};

} // namespace ostrel
