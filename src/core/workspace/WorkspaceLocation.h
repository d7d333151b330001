#pragma once
// WorkspaceLocation: gives Workspace pages this computer's position. Pages
// ask through their web view's location bridge; the service keeps every
// outstanding request keyed by (bridge, document, request number), asks the
// source for permission while that is undetermined (holding what comes
// meanwhile), answers at once from the last position when the page accepts
// one that old, and runs at most one one-shot fix for everybody, as accurate
// as the most demanding waiting request asks. An answer that arrives before
// its page waits for it is kept on the request, for up to a minute.
//
// One for the app, made by the app's services and handed to each canvas.
// Main thread only. It keeps no time-outs: pages time out and cancel.
// Continuations are called exactly once, synchronously from whichever call
// settles them (never while the service's own bookkeeping is half done).
// Positions are held in memory only.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include <QObject>
#include <QString>

#include "platform/LocationManaging.h"

namespace ostrel {

class Scheduler;

class WorkspaceLocation : public QObject, public LocationManagerDelegate {
    Q_OBJECT

public:
    // Failure codes, as pages' geolocation reports them.
    enum class Failure { denied = 1, unavailable = 2 };
    enum class Start { position, denied, acquiring, cancelled };

    struct Answer {
        std::optional<LocationFix> position; // else `failure`
        Failure failure = Failure::unavailable;
        bool operator==(const Answer&) const = default;
    };

    struct Request {
        const void* owner = nullptr; // the bridge; an identity, never used as a pointer
        QString document;
        qint64 id = 0;
        bool operator==(const Request&) const = default;
        bool operator<(const Request& other) const
        {
            return std::tie(owner, document, id) < std::tie(other.owner, other.document, other.id);
        }
    };

    using StartDone = std::function<void(Start, std::optional<LocationFix>)>;
    // None when there was nothing to wait for, or the request was dropped.
    using WaitDone = std::function<void(std::optional<Answer>)>;
    using Factory = std::function<std::unique_ptr<LocationManaging>(LocationManagerDelegate&)>;

    // How long an answer nobody collected is kept.
    static constexpr std::chrono::seconds keptAnswer{60};

    WorkspaceLocation(Factory make, Scheduler& clock, QObject* parent = nullptr);
    ~WorkspaceLocation() override;

    void start(const Request& request, bool highAccuracy, double maximumAgeSeconds, std::chrono::milliseconds now,
               StartDone done);
    void wait(const Request& request, WaitDone done);
    void cancel(const Request& request);
    void drop(const void* owner, const QString& document);
    void dropAll(const void* owner);

    // The source's reports.
    void locationAuthorizationChanged(int status) override;
    void locationsUpdated(const QList<LocationFix>& fixes) override;
    void locationFailed(int code) override;

    // The service's clock, which dates cached positions.
    std::chrono::milliseconds now() const;

    // For tests.
    bool requesting() const { return m_requesting; }
    int outstanding() const { return int(m_requests.size()); }
    void authorizationChanged(int status, std::chrono::milliseconds now);
    void answer(const Answer& answer, std::chrono::milliseconds now);

private:
    struct Entry {
        bool highAccuracy = false;
        double maximumAge = 0; // seconds
        StartDone started;     // waiting for permission
        bool acquiring = false;
        std::optional<Answer> result;
        std::chrono::milliseconds answeredAt{0};
        WaitDone waiter;
    };

    LocationManaging& manager();
    bool fresh(const Entry& entry, std::chrono::milliseconds now) const;
    void refresh();
    void settle(const std::function<bool(const Request&)>& selects);

    Factory m_make;
    Scheduler& m_clock;
    std::unique_ptr<LocationManaging> m_made;
    std::map<Request, Entry> m_requests;
    bool m_requesting = false;
    struct Last {
        LocationFix location;
        std::chrono::milliseconds at;
    };
    std::optional<Last> m_last;
};

} // namespace ostrel
