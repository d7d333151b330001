/*
 * Answers every question about a settings tab from one constant table, indexed by the tab's enum
 * value. Titles, symbols, keywords and groups are read through facts, and search joins title and
 * keywords into one text per tab. Both all and search give tabs in enum order, which
 * groupIntoSections relies on to find neighbours of one group.
 */
#include "settings/SettingsSearch.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ostrel {

namespace {

// The keyword list doesn't own its words: it refers to an array that lives as long as the static
// table in facts.
struct TabFacts {
    const char* title;
    const char* symbol;
    std::optional<SettingsTabGroup> group;
    std::initializer_list<const char*> keywords;
};

// Rows must stand in the order of SettingsTab, since the enum value is used directly as the index.
const TabFacts& facts(SettingsTab tab)
{
    using G = SettingsTabGroup;
    static const TabFacts table[] = {
        {"General", "gearshape", std::nullopt,
         {"about", "this ostrel", "mac", "version", "workspace", "folder", "files", "location", "path", "finder",
          "reveal", "reload", "refresh"}},
        {"Appearance", "paintpalette", std::nullopt,
         {"theme", "light", "dark", "colour", "color", "accent", "font", "text size", "background", "image", "glass",
          "blur", "transparency", "panes", "workspace", "provider", "model", "agent list"}},
        {"Notifications", "bell", std::nullopt,
         {"notify", "alerts", "push", "apns", "iphone", "ipad", "devices", "previews"}},
        {"Shortcuts", "keyboard", std::nullopt, {"keyboard", "keys", "hotkeys", "keybindings"}},
        {"Secrets", "key", G::data, {"api key", "password", "token", "credentials"}},
        {"Apple Health", "heart.text.square", G::data, {"healthkit", "steps", "sleep", "workouts", "heart"}},
        {"Usage limits", "gauge.with.needle", G::data, {"cursor", "quota", "plan", "subscription", "rate"}},
        {"Storage", "internaldrive", G::data, {"disk", "space", "files", "attachments", "clean up", "remove"}},
        {"Environments", "square.stack.3d.up", G::system,
         {"environment", "add", "rename", "remove", "switch", "another mac", "pair"}},
        {"Server", "server.rack", G::system,
         {"address", "network", "tailscale", "other devices", "this mac", "port", "login item", "log"}},
        {"Devices", "iphone", G::system, {"pair", "qr", "code", "iphone", "ipad", "touch id", "remove"}},
        {"Updates", "arrow.down.circle", G::system, {"version", "channel", "beta", "release", "upgrade"}},
    };
    // Compares only the count, 11 + 1 = 12 rows, so two swapped rows would still compile. It also
    // counts on updates being the last enumerator, as all does.
    static_assert(std::size(table) == std::size_t(SettingsTab::updates) + 1);
    return table[std::size_t(tab)];
}

} // namespace

QList<SettingsTab> SettingsTabs::all()
{
    QList<SettingsTab> tabs;
    for (int i = 0; i <= int(SettingsTab::updates); ++i)
        tabs.append(SettingsTab(i));
    return tabs;
}

QString SettingsTabs::title(SettingsTab tab)
{
    return QString::fromUtf8(facts(tab).title);
}

QString SettingsTabs::symbolName(SettingsTab tab)
{
    return QString::fromUtf8(facts(tab).symbol);
}

QStringList SettingsTabs::keywords(SettingsTab tab)
{
    QStringList out;
    for (const char* keyword : facts(tab).keywords)
        out.append(QString::fromUtf8(keyword));
    return out;
}

std::optional<SettingsTabGroup> SettingsTabs::group(SettingsTab tab)
{
    return facts(tab).group;
}

QString SettingsTabs::rawValue(SettingsTabGroup group)
{
    return group == SettingsTabGroup::data ? QStringLiteral("Data") : QStringLiteral("System");
}

std::optional<SettingsTabGroup> SettingsTabs::groupFromRawValue(const QString& text)
{
    if (text == u"Data")
        return SettingsTabGroup::data;
    if (text == u"System")
        return SettingsTabGroup::system;
    return std::nullopt;
}

// The full list gives three sections of four tabs: those without a group, then data, then system.
QList<SettingsTabSection> SettingsTabs::groupIntoSections(const QList<SettingsTab>& tabs)
{
    QList<SettingsTabSection> sections;
    for (SettingsTab tab : tabs) {
        const std::optional<SettingsTabGroup> g = group(tab);
        // Two empty groups compare equal, so neighbouring tabs without a group share a section.
        // The empty check must come first, as last needs an element.
        if (!sections.isEmpty() && sections.last().group == g)
            sections.last().tabs.append(tab);
        else
            sections.append(SettingsTabSection{g, {tab}});
    }
    return sections;
}

QList<SettingsTab> SettingsTabs::search(const QString& query)
{
    QStringList words;
    QString word;
    for (QChar c : query.toLower()) {
        if (c.isSpace()) {
            // The exchange hands over the finished word and leaves an empty one for the next.
            // Repeated or leading spaces add no empty words.
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    // The last word has no space after it to end it, so it is added here.
    if (!word.isEmpty())
        words.append(word);
    if (words.isEmpty())
        return all();

    QList<SettingsTab> found;
    for (SettingsTab tab : all()) {
        // Query words hold no spaces, so joining with one keeps a match from running across two
        // keywords. "mac pair" finds only Environments, whose "another mac" and "pair" each supply
        // one word.
        const QString haystack = (QStringList{title(tab)} + keywords(tab)).join(u' ').toLower();
        if (std::all_of(words.cbegin(), words.cend(), [&](const QString& w) { return haystack.contains(w); }))
            found.append(tab);
    }
    return found;
}

} // namespace ostrel
