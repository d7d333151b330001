#pragma once
// The ready-made agents the agent editor offers when the user adds one: nine
// presets in a fixed order, each with the draft it starts from and, for the
// command-line tools that must be present on the server's computer, which
// tool the server has to have found. Plain values; the table is made once
// and never changes. Any thread.

#include <optional>

#include <QList>
#include <QString>

#include "model/AgentDraft.h"
#include "model/ServerState.h"

namespace ostrel {

// One field of `Installed`.
enum class InstalledTool { claude, codex, antigravity, hermes, cursor };

bool isInstalled(const Installed& installed, InstalledTool tool);

struct Preset {
    QString id;
    QString title;
    QString blurb;
    AgentDraft draft;
    std::optional<InstalledTool> needs;
};

// The nine presets in the order they are offered.
const QList<Preset>& agentPresets();

// The line under a preset's blurb: "Installed" or "Not found on the
// computer" for a preset that needs a tool, none for the others.
struct PresetStatus {
    QString text;
    bool found = false;
};
std::optional<PresetStatus> presetStatus(const Preset& preset, const Installed& installed);

} // namespace ostrel
