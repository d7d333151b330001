/*
 * Turns clicks, keys and search text into requests to open a settings tab, and groups the listed
 * tabs for drawing. A request travels one way: an entry point picks a tab, choose() emits
 * tabChosen, and the stored tab moves only when setTabIndex() is called with the answer. The query
 * and the listed tabs change together in setQuery(); submit(), pressListKey() and sections() then
 * read that list.
 */
#include "settingspages/SettingsSheetModel.h"

#include <QVariantMap>

#include "settingspages/SettingsKeys.h"

namespace ostrel {

namespace {

// Tabs cross to the view as int(tab) and come back as positions in all(), so the enumerators'
// values must match that order. An index below 0 or past the end gives nothing.
std::optional<SettingsTab> tabOf(int index)
{
    const QList<SettingsTab> all = SettingsTabs::all();
    if (index < 0 || index >= all.size())
        return std::nullopt;
    return all.at(index);
}

} // namespace

SettingsSheetModel::SettingsSheetModel(QObject* parent) : QObject(parent), m_listed(SettingsTabs::all()) {}

void SettingsSheetModel::setTabIndex(int index)
{
    auto tab = tabOf(index);
    if (!tab || *tab == m_tab)
        return;
    m_tab = *tab;
    emit tabChanged();
}

// m_tab is left alone here: setting it early would make the view's write-back look like no change,
// and tabChanged would not fire.
void SettingsSheetModel::choose(SettingsTab tab)
{
    if (tab != m_tab)
        emit tabChosen(int(tab));
}

void SettingsSheetModel::setKeyed(bool keyed)
{
    if (keyed == m_keyed)
        return;
    m_keyed = keyed;
    emit keyedChanged();
}

void SettingsSheetModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_listed = SettingsTabs::search(query);
    emit queryChanged();
    // An open tab that still matches stays open. With no match at all it stays too, since there is
    // no first tab to ask for.
    if (!m_listed.isEmpty() && !m_listed.contains(m_tab))
        choose(m_listed.first());
}

QVariantList SettingsSheetModel::sections() const
{
    QVariantList out;
    for (const SettingsTabSection& section : SettingsTabs::groupIntoSections(m_listed)) {
        QVariantList tabs;
        for (SettingsTab tab : section.tabs) {
            tabs.append(QVariantMap{{QStringLiteral("tab"), int(tab)},
                                    {QStringLiteral("title"), SettingsTabs::title(tab)},
                                    {QStringLiteral("symbol"), SettingsTabs::symbolName(tab)}});
        }
        const QString header = section.group ? SettingsTabs::rawValue(*section.group) : QString();
        out.append(QVariantMap{{QStringLiteral("header"), header},
                               {QStringLiteral("headerText"), header.toUpper()},
                               {QStringLiteral("tabs"), tabs}});
    }
    return out;
}

void SettingsSheetModel::submit()
{
    if (!m_listed.isEmpty())
        choose(m_listed.first());
}

void SettingsSheetModel::clickTab(int index)
{
    setKeyed(false);
    if (auto tab = tabOf(index))
        choose(*tab);
}

bool SettingsSheetModel::pressListKey(int qtKey)
{
    auto next = nextSettingsTab(m_tab, qtKey, m_listed);
    if (!next)
        return false;
    setKeyed(true);
    choose(*next);
    return true;
}

void SettingsSheetModel::listFocusChanged(bool focused, bool byTabKey)
{
    setKeyed(focused && byTabKey);
}

bool SettingsSheetModel::escape()
{
    if (m_query.isEmpty())
        return true;
    setQuery(QString());
    return false;
}

void SettingsSheetModel::openTab(int index)
{
    setQuery(QString());
    if (auto tab = tabOf(index))
        choose(*tab);
}

int SettingsSheetModel::slashKey(const QString& text, int modifiers, bool inTextField, bool recordingShortcut) const
{
    return int(slashKeyOutcome(text, modifiers, inTextField, recordingShortcut));
}

QString SettingsSheetModel::pageIdentity(int tab, const QString& environmentId) const
{
    // An index out of range counts as General.
    return settingsPageIdentity(tabOf(tab).value_or(SettingsTab::general), environmentId);
}

void SettingsSheetModel::sheetClosed()
{
    choose(SettingsTab::general);
}

} // namespace ostrel
