#pragma once
// runCommand: turns a command id into its effect on one window's interface
// state and the store of the environment on screen, and answers whether it
// acted. The menus, the palette and the key bindings all run commands
// through it. A false answer always means nothing changed. The environment
// commands are not dispatched here: their callers act on the environments.
//
// Main thread only; keeps no state. "stop" is the one command that starts
// work it does not wait for.

#include <functional>
#include <optional>

#include <QString>

namespace ostrel {

class AppUI;
class OstrelStore;

bool runCommand(const QString& id, OstrelStore& store, const std::function<void()>& openSettings, AppUI& ui);

// The number of an "agent" + N id: its digits after "agent", with an
// optional sign; none when the rest is empty or not a whole number.
std::optional<qint64> agentNumber(const QString& id);

} // namespace ostrel
