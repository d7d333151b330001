#pragma once
// ThisComputerVersionDisplay: the two versions the update card sets side by
// side, the update's and the running app's. When their display versions are
// the same, each gets its build number so they can be told apart; the app's
// always says which computer it runs on. Pure; any thread.

#include <QString>

namespace ostrel {

struct ShownVersions {
    QString update; // "1.4 (141)", or "1.5"
    QString app;    // "1.4 (139) on this computer (Office)"
    bool operator==(const ShownVersions&) const = default;
};

class ThisComputerVersionDisplay {
public:
    static ShownVersions formatVersions(const QString& updateDisplayVersion, const QString& updateVersion,
                                        const QString& appDisplayVersion, const QString& appBuild,
                                        const QString& computerName);
    // The card's line under its step: "Ostrel 1.5, replacing 1.4 on this
    // computer (Office)".
    static QString line(const ShownVersions& versions);
};

} // namespace ostrel
