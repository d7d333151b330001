#pragma once
// The script that gives Workspace pages their geolocation
// (scripts/GeolocationShim.js): run at document start in every frame, it
// replaces getCurrentPosition, watchPosition and clearWatch with calls over
// the "ostrelLocation" handler, and keeps the time-outs, the polls of watches
// and the hiding and showing of the page. Read from the resources on each
// call; its one caller, the location bridge's handler, keeps it.

#include <QString>

namespace ostrel {

QString geolocationShim();

} // namespace ostrel
