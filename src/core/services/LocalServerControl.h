#pragma once
// What the environments and their screens need of the manager of the server
// on this computer: whether this copy can run one at all, watching it once
// the window is up, and turning it on.
//
// One per app, owned by whoever makes the environments; main thread only.
// `stateChanged` fires only when the state really changes.

#include <optional>

#include <QObject>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"

namespace ostrel {

class LocalServerControl : public QObject {
    Q_OBJECT

public:
    // off: not registered to run; on: registered; needsApproval: the user
    // must allow it first; missing: this copy carries no server at all.
    enum class State { off, on, needsApproval, missing };
    Q_ENUM(State)

    using QObject::QObject;

    virtual State state() const = 0;
    // Starts watching the server at `address`; later calls do nothing.
    virtual void startChecking(QUrl address) = 0;
    // Registers the server to run now and at every login and follows its
    // start. The failure's sentence, or none once it runs.
    virtual QCoro::Task<std::optional<OstrelError>> turnOn(QUrl address) = 0;

signals:
    void stateChanged();
};

// The manager of a copy that carries no server of its own: always missing,
// and turning it on fails with the sentence that says so.
class NoLocalServer final : public LocalServerControl {
    Q_OBJECT

public:
    using LocalServerControl::LocalServerControl;

    State state() const override { return State::missing; }
    void startChecking(QUrl) override {}
    QCoro::Task<std::optional<OstrelError>> turnOn(QUrl address) override;
};

} // namespace ostrel
