#include "environments/ServerProbe.h"

#include <memory>

#include "api/OstrelClient.h"
#include "store/OstrelStore.h"

namespace ostrel {

QCoro::Task<Result<AppInfo, OstrelError>> probeServer(QUrl address)
{
    // The client lives in this frame until the answer is in: dropping it
    // would cancel the request.
    auto client = std::make_unique<OstrelClient>(address);
    auto state = co_await client->send<AppInfo>(ApiRequest::get(QStringLiteral("/state")));
    if (state)
        co_return std::move(state).value();
    co_return OstrelError{describeConnectionError(state.error(), address), {}, {}};
}

} // namespace ostrel
