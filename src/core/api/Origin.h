#pragma once
// Whether two web addresses share an origin, the way the URL standard judges
// it: the same scheme, the same host and the same port, where a port left
// out is the scheme's default (http://host and http://host:80 are one
// origin). Only http, https, ws and wss addresses have such an origin; any
// other address, an invalid one and one without a host share it with
// nothing. Every check that lets a token or a credential go to an address
// asks this. Pure; any thread.

#include <QUrl>

namespace ostrel {

bool sameOrigin(const QUrl& a, const QUrl& b);

} // namespace ostrel
