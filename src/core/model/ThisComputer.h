#pragma once
// This computer's name as people read it, taken once per process: main sets
// it at start from the system; until then it is the host name.

#include <QString>

namespace ostrel {

// The computer name when it is not empty (untrimmed), else the host name
// without a trailing ".local".
QString computerNameFrom(const QString& computerName, const QString& hostName);

// The name set at start; the host name until then.
QString thisComputerName();
void setThisComputerName(const QString& name);

} // namespace ostrel
