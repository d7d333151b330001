#include "window/AppUI.h"

#include <algorithm>

#include "settings/ViewServices.h"

namespace ostrel {

namespace {

// Stores the value and notifies when it differs. Doubles compare as doubles,
// so a NaN always counts as a change.
template <class T, class Signal>
bool assign(AppUI* ui, T& field, const T& value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    emit(ui->*signal)();
    return true;
}

} // namespace

QString AppUI::Sheet::identifier() const
{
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

AppUI::AppUI(QObject* parent)
    : QObject(parent)
    , m_ownDefaults(std::make_unique<Defaults>(QString()))
    , m_workspaceKeys(new WorkspaceKeys(this))
{
    readLayout(*m_ownDefaults);
}

AppUI::AppUI(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_workspaceKeys(new WorkspaceKeys(this))
{
    readLayout(defaults);
}

void AppUI::classBegin()
{
    if (!m_ownDefaults)
        return;
    if (ViewServices* services = ViewServices::of(this)) {
        m_ownDefaults.reset();
        readLayout(services->defaults());
    }
}

void AppUI::readLayout(Defaults& defaults)
{
    m_defaults = &defaults;
    m_chatWidth = defaults.get<double>(QString::fromLatin1(chatWidthKey)).value_or(defaultChatWidth);
    m_railWidth = defaults.get<double>(QString::fromLatin1(railWidthKey)).value_or(defaultRailWidth);
    m_chatHidden = defaults.get<bool>(QString::fromLatin1(chatHiddenKey)).value_or(false);
    m_workspaceHidden = defaults.get<bool>(QString::fromLatin1(workspaceHiddenKey)).value_or(false);
}

void AppUI::setPanel(Panel panel) { assign(this, m_panel, panel, &AppUI::panelChanged); }
void AppUI::setFocusCommit(const QString& hash) { assign(this, m_focusCommit, hash, &AppUI::focusCommitChanged); }
void AppUI::setReloads(int reloads) { assign(this, m_reloads, reloads, &AppUI::reloadsChanged); }
void AppUI::setRailOpen(bool open) { assign(this, m_railOpen, open, &AppUI::railOpenChanged); }
void AppUI::setNarrowView(NarrowView view) { assign(this, m_narrowView, view, &AppUI::narrowViewChanged); }
void AppUI::setWide(bool wide) { assign(this, m_wide, wide, &AppUI::wideChanged); }
void AppUI::setWidth(qreal width) { assign(this, m_width, width, &AppUI::widthChanged); }
void AppUI::setBottomInset(qreal inset) { assign(this, m_bottomInset, inset, &AppUI::bottomInsetChanged); }
void AppUI::setPaletteOpen(bool open) { assign(this, m_paletteOpen, open, &AppUI::paletteOpenChanged); }
void AppUI::setSearching(const QString& agentId) { assign(this, m_searching, agentId, &AppUI::searchingChanged); }

void AppUI::setGallery(std::optional<ImageGallery> gallery)
{
    if (m_gallery == gallery)
        return;
    m_gallery = std::move(gallery);
    emit galleryChanged();
}

void AppUI::modifyGallery(const std::function<void(ImageGallery&)>& change)
{
    if (!m_gallery)
        return;
    change(*m_gallery);
    emit galleryChanged();
}

void AppUI::setEnvironmentSwitcherOpen(bool open)
{
    assign(this, m_environmentSwitcherOpen, open, &AppUI::environmentSwitcherOpenChanged);
}

void AppUI::setFocusMessageRequests(int requests)
{
    assign(this, m_focusMessageRequests, requests, &AppUI::focusMessageRequestsChanged);
}

void AppUI::setWantsMessageFocus(bool wants)
{
    assign(this, m_wantsMessageFocus, wants, &AppUI::wantsMessageFocusChanged);
}

void AppUI::setSearchRequests(int requests)
{
    assign(this, m_searchRequests, requests, &AppUI::searchRequestsChanged);
}

// The layout keys are written on every write, equal or not, so the value a
// window last set is what the next window reads.
void AppUI::setChatWidth(double width)
{
    assign(this, m_chatWidth, width, &AppUI::chatWidthChanged);
    m_defaults->set(QString::fromLatin1(chatWidthKey), width);
}

void AppUI::setRailWidth(double width)
{
    assign(this, m_railWidth, width, &AppUI::railWidthChanged);
    m_defaults->set(QString::fromLatin1(railWidthKey), width);
}

void AppUI::setChatHidden(bool hidden)
{
    assign(this, m_chatHidden, hidden, &AppUI::chatHiddenChanged);
    m_defaults->set(QString::fromLatin1(chatHiddenKey), hidden);
}

void AppUI::setWorkspaceHidden(bool hidden)
{
    assign(this, m_workspaceHidden, hidden, &AppUI::workspaceHiddenChanged);
    m_defaults->set(QString::fromLatin1(workspaceHiddenKey), hidden);
}

void AppUI::setHushedSessions(const QSet<QString>& ids)
{
    assign(this, m_hushedSessions, ids, &AppUI::hushedSessionsChanged);
}

QStringList AppUI::hushedSessionList() const
{
    QStringList list(m_hushedSessions.begin(), m_hushedSessions.end());
    std::sort(list.begin(), list.end());
    return list;
}

void AppUI::setSettingsTabIndex(int index)
{
    const QList<SettingsTab> tabs = SettingsTabs::all();
    if (index >= 0 && index < tabs.size())
        setSettingsTab(tabs.at(index));
}

void AppUI::setSettingsTab(SettingsTab tab)
{
    assign(this, m_settingsTab, tab, &AppUI::settingsTabChanged);
}

void AppUI::setSettingsSection(std::optional<SettingsSection> section)
{
    assign(this, m_settingsSection, section, &AppUI::settingsSectionChanged);
}

void AppUI::setHushedSessionList(const QStringList& ids)
{
    setHushedSessions(QSet<QString>(ids.begin(), ids.end()));
}

void AppUI::showSheet(SheetKind kind, const QString& agentId)
{
    if (kind == SheetKind::None)
        showSheet(std::nullopt);
    else
        showSheet(Sheet{kind, agentId});
}

void AppUI::showSheet(std::optional<Sheet> sheet)
{
    setRailOpen(false);
    setPaletteOpen(false);
    setEnvironmentSwitcherOpen(false);
    m_sheet = std::move(sheet);
    emit sheetChanged();
}

void AppUI::closeSheet()
{
    if (m_sheet)
        showSheet(std::nullopt);
}

void AppUI::showPane(NarrowView view)
{
    setNarrowView(view);
    setRailOpen(false);
    if (view == NarrowView::Workspace) {
        if (!m_chatHidden && m_workspaceHidden)
            setWorkspaceHidden(false);
    } else if (m_chatHidden) {
        setChatHidden(false);
    }
}

void AppUI::searchChat(const QString& agentId, const std::function<void(const QString&)>& selectAgent)
{
    if (selectAgent)
        selectAgent(agentId);
    showPane(NarrowView::Chat);
    setSearching(agentId);
    setSearchRequests(m_searchRequests + 1);
}

void AppUI::toggleEnvironmentSwitcher()
{
    if (m_environmentSwitcherOpen) {
        setEnvironmentSwitcherOpen(false);
        return;
    }
    setPaletteOpen(false);
    setRailOpen(false);
    setEnvironmentSwitcherOpen(true);
}

void AppUI::showVersion(const QString& hash)
{
    setFocusCommit(hash);
    setPanel(Panel::History);
    if (!m_chatHidden && m_workspaceHidden)
        setWorkspaceHidden(false);
}

void AppUI::requestMessageFocus()
{
    setWantsMessageFocus(true);
    setFocusMessageRequests(m_focusMessageRequests + 1);
}

void AppUI::askToClear(const QString& agentId, const QString& agentName)
{
    assign(this, m_clearing, std::optional(std::pair(agentId, agentName)), &AppUI::clearingChanged);
}

void AppUI::stopClearing()
{
    assign(this, m_clearing, std::optional<std::pair<QString, QString>>(), &AppUI::clearingChanged);
}

QString AppUI::narrowViewText(NarrowView view)
{
    return view == NarrowView::Workspace ? QStringLiteral("Workspace") : QStringLiteral("Chat");
}

QString AppUI::panelText(Panel panel)
{
    switch (panel) {
    case Panel::History:
        return QStringLiteral("history");
    case Panel::Logs:
        return QStringLiteral("logs");
    case Panel::None:
        break;
    }
    return {};
}

} // namespace ostrel
