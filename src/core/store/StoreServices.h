#pragma once
// What a store needs of the objects around it that are built elsewhere: the
// settings save queue, the reader of the Workspace folder on this machine,
// the app's notifications and the maker of Workspace looks. The store holds
// each through the interface below; whoever makes the store supplies them and
// keeps them alive as long as the store. A store made without one does
// without it (see each interface).

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QImage>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "common/Result.h"
#include "platform/BrokerLink.h"
#include "model/ServerSettings.h"
#include "settings/Palette.h"

namespace ostrel {

struct Agent;
struct EnvironmentMoment;
struct LookRequest;
struct ServerNotice;
struct ServerSettings;

// The queue that saves the user's settings changes one at a time. It learns
// every server value the store reads or is sent and shows the result through
// the store. Without one, a store shows every newer server value at once.
class SettingsQueue {
public:
    virtual ~SettingsQueue() = default;
    // Raises the number of reads and returns it: the read number of one refresh.
    virtual qint64 beginRead() = 0;
    // A server value; with a read number it is ignored unless newer than the
    // newest read already taken.
    virtual void receive(const ServerSettings& settings, std::optional<qint64> read) = 0;
    // The connection was renewed; a save in flight is reported as cut off.
    virtual void handleReconnect() = 0;
    // Ends the queue for good.
    virtual void close() = 0;
};

// Where the Workspace folder of a server on this machine lies, kept for one
// moment of the store. Without one, the store never knows the folder.
class HostedFolderSource {
public:
    virtual ~HostedFolderSource() = default;
    // Drops the kept answer.
    virtual void forgetAnswer() = 0;
    virtual bool hasAnswerFor(const EnvironmentMoment& moment) const = 0;
    // Asks again for the store's present moment, in the background.
    virtual void refresh() = 0;
};

// The app's local notifications and presence reports. A store names itself
// by its environment's id (empty for the idle store).
class StoreNotifications {
public:
    virtual ~StoreNotifications() = default;
    // Withdraws question notifications of the environment's agents that no
    // longer ask, given all its agents.
    virtual void withdrawQuestions(const QString& environment, const QList<Agent>& agents) = 0;
    virtual void post(const ServerNotice& notice, const QString& environment) = 0;
    // Reports the user's presence now when the app is in use.
    virtual void pingPresence() = 0;
};

struct LookOrder;

// Makes the pictures of the Workspace that agents ask for and sends them back.
class LookMaker {
public:
    virtual ~LookMaker() = default;
    // Queues the look; it asks the order's backdrop, draws the page over it
    // and hands the outcome to the order's delivery exactly once.
    virtual void start(const LookRequest& request, LookOrder order) = 0;
    // Abandons the look with this id if it is still being made.
    virtual void cancel(const QString& id) = 0;
};

// ---- the broker link, looks and shortcuts (agent, server-data and lifecycle operations) ----

// The broker link: services/BrokerLink.h.

// The picture a look draws: the Workspace at `url`, `size` points, dark or
// light, with `kept` put into the page's local storage before its scripts run.
struct LookJob {
    QUrl url;
    QSize size;
    bool dark = false;
    QMap<QString, QString> kept;
};

// Where the user's Workspace pane is in its window, when it shows the look's page.
struct LookPlace {
    QString path;
    std::optional<QSizeF> size;   // the pane's size
    QPointF origin;               // the pane's top-left corner in the window
    std::optional<QSizeF> window; // the window's size
    QMap<QString, QString> kept;  // the page's theme and space entries of its local storage
};

// What the store hands the look maker with each look.
struct LookOrder {
    QUrl workspace;
    QUrl server; // the store's own server: looks are drawn from it or its Workspace only
    bool dark = false;
    // The app's own background behind the Workspace page; none draws the page alone.
    std::function<QCoro::Task<std::optional<QImage>>(LookJob, std::optional<LookPlace>)> backdrop;
    // The PNG of the finished look, or the sentence of why none was drawn.
    std::function<QCoro::Task<>(Result<QByteArray, QString>)> deliver;
};

// The backdrop of a look as the Workspace pane's background layers draw it:
// the settings' pane effects in `palette`, over the background picture when
// there is one, placed at `pictureRect` (relative to the frame's top-left
// corner) inside a frame of `size`.
struct LookBackdrop {
    ServerSettings settings;
    Palette palette;
    bool dark = false;
    std::optional<QImage> picture;
    QRectF pictureRect;
    QSize size;
};

// Draws look backdrops off screen, at scale 1.
class LookRenderer {
public:
    virtual ~LookRenderer() = default;
    // None when drawing failed.
    virtual QCoro::Task<std::optional<QImage>> renderBackdrop(LookBackdrop backdrop) = 0;
};

// Checks the user's keyboard shortcut overrides and queues saving them as a
// server setting, one settings change at a time.
class ShortcutSettings {
public:
    virtual ~ShortcutSettings() = default;
    // The normalised overrides, or the sentence of why they are refused.
    virtual Result<ShortcutOverrides, QString> validateOverrides(const ShortcutOverrides& overrides) const = 0;
    // Shows the change at once and queues saving it. Gives the sentence (also
    // kept as the shortcuts field's problem) when it cannot be queued, else none.
    // `environment` is the id of the environment whose server keeps them.
    virtual std::optional<QString> setShortcuts(const QString& environment, ShortcutOverrides overrides) = 0;
};

} // namespace ostrel
