#include "api/SameOriginRedirects.h"

namespace ostrel {

bool SameOriginRedirects::follows(const QUrl& from, const QUrl& to)
{
    if (from.isEmpty() || !from.isValid() || to.isEmpty() || !to.isValid())
        return false;
    return from.scheme() == to.scheme() && from.host(QUrl::FullyEncoded) == to.host(QUrl::FullyEncoded)
        && from.port() == to.port();
}

} // namespace ostrel
