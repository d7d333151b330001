/*
 * Leaves the decision on a redirect entirely to sameOrigin's comparison.
 */
#include "api/SameOriginRedirects.h"

#include "api/Origin.h"

namespace ostrel {

bool SameOriginRedirects::follows(const QUrl& from, const QUrl& to)
{
    return sameOrigin(from, to);
}

} // namespace ostrel
