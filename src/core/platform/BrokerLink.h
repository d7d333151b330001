#pragma once
// The app's link to ostrel-broker, as far as the app's own logic uses it:
// relayed requests (one JSON request out, the reply's "result" back, or the
// sentence of the failure) and authorisations the owner confirms. One for
// the app; main thread only; it outlives every store and reader using it.

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include "common/Result.h"

namespace ostrel {

// Why the broker did not carry out an authorisation.
struct BrokerCallFailure {
    QString message;          // the sentence to show
    bool unreachable = false; // the broker, or the server it runs, did not answer
    bool canceled = false;    // the owner cancelled the confirmation
    bool operator==(const BrokerCallFailure&) const = default;
};

// An authorisation the broker carried out. A type of its own: a task's
// promise starts its value as std::monostate, and a co_returned monostate
// would land in that slot instead of the result.
struct BrokerDone {
    bool operator==(const BrokerDone&) const = default;
};

class BrokerLink {
public:
    virtual ~BrokerLink() = default;
    // Sends one request ({"method": "status" | "admin", ...}) and gives the
    // reply's "result", or the failure's sentence.
    virtual QCoro::Task<Result<QJsonValue, QString>> call(QJsonObject request) = 0;
    // The same, with the failure's flags: whether the broker answered at all.
    virtual QCoro::Task<Result<QJsonValue, BrokerCallFailure>> send(QJsonObject request) = 0;
    // Sends {"method": "authorize", "action": action}: the broker asks the
    // owner to confirm and, when confirmed, has the action carried out.
    virtual QCoro::Task<Result<BrokerDone, BrokerCallFailure>> authorize(QMap<QString, QString> action) = 0;
};

} // namespace ostrel
