#pragma once
// Hands a verified update package to the desktop's package installer, which
// asks the user to confirm and installs it. The Linux implementation opens
// the file through the desktop portal; tests record what they were given.

#include <optional>

#include <QString>

#include <QCoroTask>

namespace ostrel {

class PackageInstaller {
public:
    virtual ~PackageInstaller() = default;
    // Gives the sentence of a failed hand-off, else none.
    virtual QCoro::Task<std::optional<QString>> handOff(QString packagePath) = 0;
};

} // namespace ostrel
