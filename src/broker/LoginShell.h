#pragma once
// Runs the user's login shell once, to read what it prints, with a time limit
// and a size cap so that a broken or chatty shell set-up cannot hold the
// broker's start-up for long.
//
// Blocks the calling thread (the main thread at start-up). With a Lifecycle,
// the shell's process group is recorded there and the stop signals are
// watched while the shell runs, so that a stop signal kills the group.

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QByteArrayList>

#include "broker/Spawn.h"

namespace ostrel {

class Lifecycle;

struct LoginShellLimits {
    std::chrono::milliseconds time{5000};
    qsizetype bytes = 256 * 1024;
};

class LoginShell {
public:
    using Limits = LoginShellLimits;

    explicit LoginShell(Limits limits = Limits(), Lifecycle* lifecycle = nullptr);

    // Starts `shell` with `arguments` in a process group of its own, standard
    // input and error on /dev/null, and gives what it wrote to standard
    // output; nothing when it could not be started. When the time limit passes
    // or the output outgrows the cap, the group is killed and what was read so
    // far is the result. Returns within about the time limit even when
    // something the shell started keeps the output open.
    std::optional<QByteArray> run(const QByteArray& shell, const QByteArrayList& arguments,
                                  const Environment& environment) const;

private:
    Limits m_limits;
    Lifecycle* m_lifecycle;
};

} // namespace ostrel
