#pragma once
// Asking the computer's owner to confirm an action. The broker's own check
// goes through polkit (PolkitOwnerCheck); tests put a fake in its place.

#include <functional>
#include <optional>

#include <QString>

#include <sys/types.h>

#include "broker/BrokerFailure.h"

namespace ostrel {

// The process that sent a request, as the socket's peer credentials give it.
struct Caller {
    pid_t pid = 0;
    uid_t uid = uid_t(-1);
};

class OwnerCheck {
public:
    // Nothing when the owner confirmed, else why not ("canceled" set when the
    // owner or the system cancelled the prompt).
    using Done = std::function<void(std::optional<BrokerFailure>)>;

    virtual ~OwnerCheck() = default;

    // Shows `summary` to the owner on behalf of `caller` and calls `done` once
    // with the answer, however long the owner takes; never before returning.
    virtual void confirm(const QString& summary, const Caller& caller, Done done) = 0;
};

} // namespace ostrel
