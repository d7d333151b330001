/*
 * Builds the table of agents a user can start from and tells whether the tool behind one is
 * installed. makePresets() fills the list through preset() and then sets the command or other
 * settings on the drafts that need them; agentPresets() makes it on first use and hands out the
 * same list afterwards. presetStatus() joins a preset's needs with the server's Installed through
 * isInstalled().
 */
#include "agents/AgentPresets.h"

namespace ostrel {

namespace {

// Sets only name and kind in the draft, leaving its config for the caller to fill. Leaving out
// needs means no status line, as presetStatus() then returns none.
Preset preset(QString id, QString title, QString name, AgentKind kind, QString blurb,
              std::optional<InstalledTool> needs = std::nullopt)
{
    Preset out;
    out.id = std::move(id);
    out.title = std::move(title);
    out.blurb = std::move(blurb);
    out.draft.name = std::move(name);
    out.draft.kind = kind;
    out.needs = needs;
    return out;
}

// The order matters: a row in AgentEditorState::presets() and the index given to choosePreset()
// are both places in this list, so a preset added in the middle moves the later ones.
QList<Preset> makePresets()
{
    QList<Preset> out;
    out.append(preset(QStringLiteral("claude"), QStringLiteral("Claude"), QStringLiteral("Claude"),
                      AgentKind::claudeCode,
                      QStringLiteral("Claude Code on the computer, using your Claude subscription."),
                      InstalledTool::claude));
    out.append(preset(QStringLiteral("codex"), QStringLiteral("OpenAI Codex"), QStringLiteral("Codex"),
                      AgentKind::codex,
                      QStringLiteral("Codex on the computer, using your ChatGPT subscription."), InstalledTool::codex));

    // Kept in a variable so that its command can be set before append() copies it into the list; a
    // later change would not reach the table.
    Preset antigravity = preset(
        QStringLiteral("antigravity"), QStringLiteral("Antigravity"), QStringLiteral("Antigravity"), AgentKind::acp,
        QStringLiteral("Antigravity on the computer over ACP (agy acp), using your Google subscription."),
        InstalledTool::antigravity);
    antigravity.draft.config.command = QStringLiteral("agy acp");
    out.append(antigravity);

    Preset cursor = preset(QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("Cursor"),
                           AgentKind::acp,
                           QStringLiteral("The Cursor CLI on the computer over ACP (cursor-agent acp), using your "
                                          "Cursor plan. Sign in first with \"cursor-agent login\"."),
                           InstalledTool::cursor);
    cursor.draft.config.command = QStringLiteral("cursor-agent acp");
    out.append(cursor);

    Preset hermes = preset(QStringLiteral("hermes"), QStringLiteral("Hermes"), QStringLiteral("Hermes"),
                           AgentKind::acp,
                           QStringLiteral("Your Hermes agent on the computer, connected over ACP so it can ask you "
                                          "for approval and questions in the chat."),
                           InstalledTool::hermes);
    hermes.draft.config.command = QStringLiteral("hermes acp");
    out.append(hermes);

    Preset api = preset(QStringLiteral("api"), QStringLiteral("Use an API key"), QString(), AgentKind::openai,
                        QStringLiteral("Connect to OpenAI, Claude, xAI, Ollama, a Hermes server, or another model or "
                                       "agent through an OpenAI-compatible API."));
    api.draft.config.baseUrl = QString();
    api.draft.config.tools = true;
    out.append(api);

    // Same kind as antigravity, cursor and hermes, but with no command filled in and no tool to
    // look for, so the command comes from the user.
    Preset acp = preset(QStringLiteral("acp"), QStringLiteral("ACP agent"), QString(), AgentKind::acp,
                        QStringLiteral("Any agent that speaks the Agent Client Protocol (Antigravity, Cursor, Hermes, "
                                       "Gemini CLI, Goose and others). It can ask you for approval in the chat."));
    acp.draft.config.command = QString();
    out.append(acp);

    Preset command = preset(QStringLiteral("command"), QStringLiteral("Command line"), QString(), AgentKind::command,
                            QStringLiteral("Any agent you can run in a terminal. It cannot ask you anything while it "
                                           "runs."));
    command.draft.config.command = QString();
    out.append(command);

    out.append(preset(QStringLiteral("mcp"), QStringLiteral("External app"), QString(), AgentKind::mcp,
                      QStringLiteral("Claude, ChatGPT, Zed, Raycast, or any app that accepts a custom MCP connector. "
                                     "It connects to Ostrel itself.")));
    return out;
}

} // namespace

bool isInstalled(const Installed& installed, InstalledTool tool)
{
    switch (tool) {
    case InstalledTool::claude:
        return installed.claude;
    case InstalledTool::codex:
        return installed.codex;
    case InstalledTool::antigravity:
        return installed.antigravity;
    case InstalledTool::hermes:
        return installed.hermes;
    case InstalledTool::cursor:
        return installed.cursor;
    }
    // Reached only for a value outside the enum. Without a default label, compilers can warn when
    // a new tool lacks a case.
    return false;
}

const QList<Preset>& agentPresets()
{
    // C++ runs this initialisation once even when several threads arrive together, and the list
    // then lives to the end of the program, so the returned reference stays valid.
    static const QList<Preset> presets = makePresets();
    return presets;
}

std::optional<PresetStatus> presetStatus(const Preset& preset, const Installed& installed)
{
    // For codex with installed.codex false the result is the not found text and found false; for
    // api, which needs nothing, there is no status at all.
    if (!preset.needs)
        return std::nullopt;
    const bool found = isInstalled(installed, *preset.needs);
    return PresetStatus{found ? QStringLiteral("Installed") : QStringLiteral("Not found on the computer"), found};
}

} // namespace ostrel
