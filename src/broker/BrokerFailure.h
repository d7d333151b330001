#pragma once
// The broker's one error value. It becomes the "error" (and "canceled") of a
// reply to the app, or the line written to standard error at start-up.

#include <QString>

namespace ostrel {

struct BrokerFailure {
    QString message;        // one sentence for the user or the log
    bool canceled = false;  // the owner cancelled the confirmation

    bool operator==(const BrokerFailure&) const = default;
};

} // namespace ostrel
