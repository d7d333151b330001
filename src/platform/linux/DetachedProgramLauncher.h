#pragma once
// Starts a program detached from this process (its own session), so that it
// lives on when the app quits. The program is started directly with its
// arguments, never through a shell.

#include "platform/ProgramLauncher.h"

namespace ostrel {

class DetachedProgramLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace ostrel
