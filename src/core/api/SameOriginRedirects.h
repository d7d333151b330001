#pragma once
// The redirect rule of authorised requests: a redirect is followed only when
// it stays on the same origin (see sameOrigin), so a bearer token never
// travels to another server. A redirect that is not followed becomes the reply itself
// and is read as a failed reply. Stateless; any thread.

#include <QUrl>

namespace ostrel {

class SameOriginRedirects {
public:
    SameOriginRedirects() = delete;

    // `from` answered with a redirect to `to`.
    static bool follows(const QUrl& from, const QUrl& to);
};

} // namespace ostrel
