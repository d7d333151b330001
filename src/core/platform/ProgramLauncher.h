#pragma once
// Starts a program that lives on after this process ends: how the app
// starts its newly installed self before it quits. The app's implementation
// starts the program directly, never through a shell; tests record what
// they were asked to start.

#include <QString>
#include <QStringList>

namespace ostrel {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // False when the program could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

} // namespace ostrel
