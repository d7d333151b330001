/*
 * Looks up the geolocation script by name among the page scripts.
 */
#include "workspace/GeolocationShim.h"

#include "workspace/PageScripts.h"

namespace ostrel {

QString geolocationShim()
{
    return PageScripts::read(u"GeolocationShim.js");
}

} // namespace ostrel
