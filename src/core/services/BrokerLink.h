#pragma once
// The app's link to ostrel-broker, as far as the app's own logic uses it:
// one JSON request out, the reply's "result" back, or the sentence of the
// failure (the broker's refusal, or that it could not be reached).
//
// Main thread only; the caller keeps the link alive while a call runs.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

#include "common/Result.h"

namespace ostrel {

class BrokerLink {
public:
    virtual ~BrokerLink() = default;
    virtual QCoro::Task<Result<QJsonValue, QString>> call(QJsonObject request) = 0;
};

} // namespace ostrel
