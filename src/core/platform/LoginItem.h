#pragma once
// The server's login item: the per-user service that starts ostrel-broker
// (which starts the server beside it) now and at every login.
//
// One for the app, owned by main and handed to the local server manager;
// main thread only. Every operation is asynchronous and never blocks the
// thread; none throws. Failures come back as one sentence of the service
// manager's own wording, which the caller words for the user.

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

namespace ostrel {

class LoginItem {
public:
    // notRegistered: known but not set to start; enabled: set to start now
    // and at login; requiresApproval: the user has to allow it first;
    // notFound: the service manager knows no such service.
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    // The service's running job as the service manager reports it.
    struct Job {
        bool running = true;   // a failed read counts as running: callers wait rather than assume it gone
        qint64 mainPid = 0;    // 0: none
        bool operator==(const Job&) const = default;
    };

    virtual ~LoginItem() = default;

    virtual QCoro::Task<Status> status() = 0;
    // Sets the service to start at login and starts it now.
    virtual QCoro::Task<std::optional<QString>> registerItem() = 0;
    // Stops the service and no longer starts it at login.
    virtual QCoro::Task<std::optional<QString>> unregisterItem() = 0;
    virtual QCoro::Task<Job> job() = 0;
    // Asks the service manager to start the service now when it is not
    // running; nothing waits for it and its outcome is not read.
    virtual void kickstart() = 0;

    // Off: not registered, or unknown to the service manager.
    static bool isOff(Status status) { return status == Status::notRegistered || status == Status::notFound; }
};

} // namespace ostrel
