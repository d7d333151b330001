#pragma once
// Checks that a server answers at an address before it is added: one read of
// its state by a client made for the moment, with no device token. A failure
// comes back as one sentence for the user (the server's own text passes
// through; its code is dropped). Main thread.

#include <QUrl>
#include <qcoro/qcorotask.h>

#include "api/OstrelError.h"
#include "common/Result.h"
#include "model/ServerState.h"

namespace ostrel {

QCoro::Task<Result<AppInfo, OstrelError>> probeServer(QUrl address);

} // namespace ostrel
