#pragma once
// The settings sheet's key rules: where Up, Down, Home and End move in the
// tab list, what "/" does, and which page a tab and environment make.
// Pure functions, any thread.

#include <optional>

#include <QList>
#include <QString>

#include "settings/SettingsSearch.h"

namespace ostrel {

// The tab a list key moves to from `current` among the listed tabs: Up and
// Down wrap around, Home and End go to the ends; a tab that is not listed
// counts as the first. None for an empty list or any other key.
std::optional<SettingsTab> nextSettingsTab(SettingsTab current, int qtKey, const QList<SettingsTab>& listed);

enum class SlashKeyOutcome {
    pass,        // the key goes on as it is
    focusSearch, // the search field takes the focus; the key is used up
    swallow,     // used up, nothing happens (a shortcut is being recorded)
};

// "/" without Ctrl, Alt or Super (Shift allowed) focuses the search, unless
// the focus is in a text field, which takes it as text.
SlashKeyOutcome slashKeyOutcome(const QString& text, int qtModifiers, bool inTextField, bool recordingShortcut);

// Pages are built again when this changes: the tab and the selected
// environment, except that the Environments page stays across environments.
QString settingsPageIdentity(SettingsTab tab, const QString& environmentId);

} // namespace ostrel
