#pragma once
// The one way store operations reach the server: through the store's client
// when it has one, else failing as not connected.

#include <type_traits>

#include "api/OstrelClient.h"
#include "api/OstrelError.h"

namespace ostrel {

// Runs `call` on `client`, a function of OstrelClient& giving the client's
// task; without a client it fails as not connected. The call copies what it
// needs before it suspends: the client's coroutines touch it only until then.
template <class Call>
std::invoke_result_t<Call, OstrelClient&> viaClient(OstrelClient* client, Call call)
{
    if (!client)
        co_return OstrelError::notConnected();
    co_return co_await call(*client);
}

} // namespace ostrel
