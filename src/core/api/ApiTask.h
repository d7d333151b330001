#pragma once
// What an endpoint of the client gives: the reply's record or the error. Kept
// apart from OstrelClient.h so that code which only awaits a request does not
// read the whole client.

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "common/Result.h"

namespace ostrel {

template <class T>
using ApiTask = QCoro::Task<Result<T, OstrelError>>;

} // namespace ostrel
