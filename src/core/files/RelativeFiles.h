#pragma once
// RelativeFiles: what the server says about paths relative to its Workspace
// when this computer cannot read that folder itself: whether a path is a
// file or a folder, which relative pictures of a message it serves, and
// opening or revealing a path on the server's machine.
//
// One per store, made on first use (`of`) as the store's child; main thread
// only. Every answer holds for one moment of the store: a permit names the
// moment under which the server may be asked, an answer that comes back
// under another moment is dropped, and both caches belong to one connection
// number. A path that leaves the Workspace after normalisation, or carries a
// scheme, is refused before any request.
//
// Bounds: at most 100 paths a request, one check request in flight, at most
// 1000 waiting paths and 1000 entries in each cache.

#include <functional>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "api/ApiTask.h"
#include "api/Replies.h"
#include "model/RelativeFilesTypes.h"

namespace ostrel {

class OstrelStore;

class RelativeFiles : public QObject {
    Q_OBJECT

public:
    using Kind = RelativeFilesKind;
    using Action = RelativeFilesAction;
    using Permit = RelativeFilesPermit;
    using Previewable = RelativeFilesPreviewable;

    template <class T>
    struct Known {
        T value;
        QDateTime at;
    };
    struct Picture {
        QString message;
        QString path;
        bool operator==(const Picture&) const = default;
    };

    struct Server {
        std::function<ApiTask<QMap<QString, Kind>>(QList<QString>)> check;
        std::function<ApiTask<Previewable>(QString, QList<QString>)> previewable;
        std::function<ApiTask<Ignored>(Action, QString)> act;
        std::function<std::optional<QUrl>(QString, QString)> picture;
    };
    using PermitSource = std::function<std::optional<Permit>()>;
    using Clock = std::function<QDateTime()>;

    static constexpr qsizetype kBatch = 100;
    static constexpr qsizetype kMaxEntries = 1000;
    static constexpr qint64 kKnownSeconds = 60;
    static constexpr qint64 kUnknownSeconds = 10;

    RelativeFiles(Server server, Clock clock, PermitSource permit, QObject* parent = nullptr);

    // The store's own, bound to its client and its permit; made on first use.
    static RelativeFiles* of(OstrelStore* store);

    static QString movedText();
    static bool isMoved(const OstrelError& error);
    // The sentence a path is refused with before any request: it climbs out
    // of the Workspace once normalised, or names a scheme. None for a path
    // that may be asked about.
    static std::optional<QString> refusal(const QString& path);
    // The relative-path test (refused paths fail it too).
    static bool isCandidate(const QString& path);

    bool hasPermit() const { return m_permit().has_value(); }
    std::optional<Permit> permit() const { return m_permit(); }

    // What is known of the path now; may schedule a check; never waits.
    std::optional<Kind> kind(const QString& path);
    // One immediate check of one path under `moment`.
    QCoro::Task<Result<std::optional<Kind>, OstrelError>> checkNow(QString path, EnvironmentMoment moment);
    // Has the server open or reveal the path under `moment`.
    QCoro::Task<Result<Ignored, OstrelError>> perform(Action action, QString path, EnvironmentMoment moment);
    // Asks which of the paths the server serves as pictures of the message.
    // None when the environment moved on; never fails.
    QCoro::Task<std::optional<QSet<QString>>> loadPictures(QList<QString> paths, QString messageId, Permit permit);
    // Where a picture the server declared previewable is loaded from.
    std::optional<QUrl> pictureURL(const QString& path, const QString& messageId) const;

    // For tests and views.
    std::optional<qint64> connection() const { return m_connection; }
    qsizetype waitingCount() const { return m_waiting.size(); }
    qsizetype kindCount() const { return m_kinds.size(); }
    qsizetype pictureCount() const { return m_pictures.size(); }
    bool isAsking() const { return m_asking; }

signals:
    void kindsChanged();
    void picturesChanged();
    void connectionChanged();
    // The check task ran dry (for tests: a barrier after its last request).
    void checksIdle();

private:
    void schedule(const QString& path);
    QCoro::Task<> runChecks();
    void adoptConnection(const EnvironmentMoment& moment);
    void storeKind(const QString& path, std::optional<Kind> kind);

    Server m_server;
    Clock m_now;
    PermitSource m_permit;
    QHash<QString, Known<std::optional<Kind>>> m_kinds;
    QHash<QString, Known<bool>> m_pictures; // key: message id, NUL, path
    std::optional<qint64> m_connection;
    QSet<QString> m_waiting;
    bool m_asking = false;
};

} // namespace ostrel
