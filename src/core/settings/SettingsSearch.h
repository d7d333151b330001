#pragma once
// The tabs of the settings sheet, the places within them that the sheet can
// scroll to, the headed sections of the tab list and the search that filters
// it. The window keeps which tab is open (WindowSheets::settingsTab) so that
// the palette, the rail and the update notices can open the sheet on a page.
// Pure values and functions, any thread.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace ostrel {

// In the order the sheet lists them.
enum class SettingsTab {
    general,
    appearance,
    notifications,
    shortcuts,
    secrets,
    health,
    usage,
    storage,
    environments,
    server,
    devices,
    updates,
};

// The headed groups of the tab list; tabs without a group have no heading.
enum class SettingsTabGroup { data, system };

// A place within a tab that the sheet scrolls to once it is open.
enum class SettingsSection {
    connectedServer, // the Updates tab's part about the connected server
};

// Neighbouring tabs of one group under one heading.
struct SettingsTabSection {
    std::optional<SettingsTabGroup> group;
    QList<SettingsTab> tabs;
    bool operator==(const SettingsTabSection&) const = default;
};

struct SettingsTabs {
    SettingsTabs() = delete;

    // Every tab, in order.
    static QList<SettingsTab> all();
    static QString title(SettingsTab tab);
    // The symbol drawn beside the title.
    static QString symbolName(SettingsTab tab);
    // Lower-case words the search also finds the tab by.
    static QStringList keywords(SettingsTab tab);
    static std::optional<SettingsTabGroup> group(SettingsTab tab);

    // "Data" or "System": the group's heading, shown in capitals.
    static QString rawValue(SettingsTabGroup group);
    // Only the exact raw value makes a group.
    static std::optional<SettingsTabGroup> groupFromRawValue(const QString& text);

    // Runs of neighbouring tabs of the same group; a group that comes back
    // after another starts a section of its own.
    static QList<SettingsTabSection> groupIntoSections(const QList<SettingsTab>& tabs);

    // The tabs whose title and keywords hold every word of the query (as
    // parts of words, without letter case), in order; all tabs for a query
    // without words.
    static QList<SettingsTab> search(const QString& query);
};

} // namespace ostrel
