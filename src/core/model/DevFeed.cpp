/*
 * Holds the single definition of the feed's storage name.
 */
#include "model/DevFeed.h"

namespace ostrel {

const QString DevFeed::preferenceKey = QStringLiteral("ostrel.devFeed");

} // namespace ostrel
