/*
 * Keeps the state of everything one window shows over its panes and makes the parts give way to
 * each other. Opening or closing a sheet goes through show(), which first closes the rail drawer
 * in the shared WindowLayout, the palette and the switcher. The simple fields notify through
 * assign() only on a difference, while the sheet and modifyGallery() announce without comparing.
 */
#include "window/WindowSheets.h"

#include "window/WindowLayout.h"

namespace ostrel {

namespace {

template <class T, class Signal>
bool assign(WindowSheets* sheets, T& field, const T& value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    emit(sheets->*signal)();
    return true;
}

} // namespace

QString WindowSheets::Sheet::identifier() const
{
    // Only edit and session sheets carry the agent: agent "a1" gives "edit-a1" or "session-a1", so
    // the two stay distinct for one agent.
    switch (kind) {
    case SheetKind::Edit:
        return QStringLiteral("edit-") + agentId;
    case SheetKind::Session:
        return QStringLiteral("session-") + agentId;
    case SheetKind::Connect:
        return QStringLiteral("connect");
    case SheetKind::Settings:
        return QStringLiteral("settings");
    case SheetKind::Usage:
        return QStringLiteral("usage");
    case SheetKind::AddEnvironment:
        return QStringLiteral("add-environment");
    case SheetKind::None:
        break;
    }
    return {};
}

WindowSheets::WindowSheets(WindowLayout& layout, QObject* parent) : QObject(parent), m_layout(layout) {}

void WindowSheets::show(SheetKind kind, const QString& agentId)
{
    // Kind none becomes an empty optional, so that close() and kind() see no sheet rather than a
    // sheet without a kind.
    if (kind == SheetKind::None)
        show(std::nullopt);
    else
        show(Sheet{kind, agentId});
}

void WindowSheets::show(std::optional<Sheet> sheet)
{
    // These close before the sheet is stored, so a sheetChanged handler already finds them closed.
    m_layout.setRailOpen(false);
    setPaletteOpen(false);
    setEnvironmentSwitcherOpen(false);
    m_sheet = std::move(sheet);
    emit sheetChanged();
}

void WindowSheets::close()
{
    // Without this check, a close with no sheet open would still shut the drawer, palette and
    // switcher and send sheetChanged.
    if (m_sheet)
        show(std::nullopt);
}

void WindowSheets::setSettingsTabIndex(int index)
{
    const QList<SettingsTab> tabs = SettingsTabs::all();
    // settingsTabIndex() returns the enum's number, so reading and writing agree only while the
    // list follows the enum's order. An index outside the list, such as -1, changes nothing.
    if (index >= 0 && index < tabs.size())
        setSettingsTab(tabs.at(index));
}

void WindowSheets::setSettingsTab(SettingsTab tab)
{
    assign(this, m_settingsTab, tab, &WindowSheets::settingsTabChanged);
}

void WindowSheets::setSettingsSection(std::optional<SettingsSection> section)
{
    assign(this, m_settingsSection, section, &WindowSheets::settingsSectionChanged);
}

void WindowSheets::setPaletteOpen(bool open)
{
    assign(this, m_paletteOpen, open, &WindowSheets::paletteOpenChanged);
}

void WindowSheets::setEnvironmentSwitcherOpen(bool open)
{
    assign(this, m_environmentSwitcherOpen, open, &WindowSheets::environmentSwitcherOpenChanged);
}

void WindowSheets::toggleEnvironmentSwitcher()
{
    if (m_environmentSwitcherOpen) {
        setEnvironmentSwitcherOpen(false);
        return;
    }
    // The plain setter closes nothing else, so the toggle does it here. An open sheet stays open.
    setPaletteOpen(false);
    m_layout.setRailOpen(false);
    setEnvironmentSwitcherOpen(true);
}

void WindowSheets::askToClear(const QString& agentId, const QString& agentName)
{
    assign(this, m_clearing, std::optional(std::pair(agentId, agentName)), &WindowSheets::clearingChanged);
}

void WindowSheets::stopClearing()
{
    // The full type is spelled out because assign() deduces T from the value as well as the field,
    // which std::nullopt would not match.
    assign(this, m_clearing, std::optional<std::pair<QString, QString>>(), &WindowSheets::clearingChanged);
}

void WindowSheets::setGallery(std::optional<ImageGallery> gallery)
{
    if (m_gallery == gallery)
        return;
    m_gallery = std::move(gallery);
    emit galleryChanged();
}

void WindowSheets::modifyGallery(const std::function<void(ImageGallery&)>& change)
{
    if (!m_gallery)
        return;
    // The callback edits m_gallery itself, so it must not close the gallery while it still uses
    // the reference.
    change(*m_gallery);
    emit galleryChanged();
}

} // namespace ostrel
