#pragma once
// AppUI: the interface state of one window for the environment it shows:
// open sheet and settings tab, panel and overlays, pane widths and hidden panes, the layout
// facts the main view measures, and one-shot requests (focus the composer,
// focus the chat search).
//
// Made by the window's environment root and dropped when the selected
// environment changes, so nothing but the two widths and the two hidden flags
// survives a switch: those are written to the app's defaults on every write
// and read back when the next one is made. Main thread only.
//
// Every property notifies only when its value really changes; `sheet` notifies
// on every `showSheet`.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QObject>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "model/PreviewImage.h"
#include "settings/Defaults.h"
#include "settings/SettingsSearch.h"
#include "window/WorkspaceKeys.h"

namespace ostrel {

class AppUI : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Panel and SheetKind share key names; QML reaches them as AppUI.Panel.None.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

public:
    enum class Panel { None, History, Logs };
    Q_ENUM(Panel)
    enum class NarrowView { Chat, Workspace };
    Q_ENUM(NarrowView)
    enum class SheetKind { None, Edit, Session, Connect, Settings, Usage, AddEnvironment };
    Q_ENUM(SheetKind)

    struct Sheet {
        SheetKind kind = SheetKind::None;
        QString agentId; // the agent of an edit or session sheet
        // Tells sheets apart: "edit-<id>", "session-<id>", "connect", "settings",
        // "usage", "add-environment".
        QString identifier() const;
        bool operator==(const Sheet&) const = default;
    };

    static constexpr auto chatWidthKey = "ostrel.chatWidth";
    static constexpr auto railWidthKey = "ostrel.railWidth";
    static constexpr auto chatHiddenKey = "ostrel.chatHidden";
    static constexpr auto workspaceHiddenKey = "ostrel.workspaceHidden";
    static constexpr double defaultChatWidth = 400;
    static constexpr double defaultRailWidth = 208;

private:
    Q_PROPERTY(Panel panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(QString focusCommit READ focusCommit WRITE setFocusCommit NOTIFY focusCommitChanged)
    Q_PROPERTY(int reloads READ reloads WRITE setReloads NOTIFY reloadsChanged)
    Q_PROPERTY(SheetKind sheetKind READ sheetKind NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetAgentId READ sheetAgentId NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetIdentifier READ sheetIdentifier NOTIFY sheetChanged)
    Q_PROPERTY(bool railOpen READ railOpen WRITE setRailOpen NOTIFY railOpenChanged)
    Q_PROPERTY(double chatWidth READ chatWidth WRITE setChatWidth NOTIFY chatWidthChanged)
    Q_PROPERTY(double railWidth READ railWidth WRITE setRailWidth NOTIFY railWidthChanged)
    Q_PROPERTY(NarrowView narrowView READ narrowView WRITE setNarrowView NOTIFY narrowViewChanged)
    Q_PROPERTY(bool chatHidden READ chatHidden WRITE setChatHidden NOTIFY chatHiddenChanged)
    Q_PROPERTY(bool workspaceHidden READ workspaceHidden WRITE setWorkspaceHidden NOTIFY workspaceHiddenChanged)
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged)
    Q_PROPERTY(bool paletteOpen READ paletteOpen WRITE setPaletteOpen NOTIFY paletteOpenChanged)
    Q_PROPERTY(bool environmentSwitcherOpen READ environmentSwitcherOpen WRITE setEnvironmentSwitcherOpen NOTIFY
                   environmentSwitcherOpenChanged)
    Q_PROPERTY(int focusMessageRequests READ focusMessageRequests WRITE setFocusMessageRequests NOTIFY
                   focusMessageRequestsChanged)
    Q_PROPERTY(bool wantsMessageFocus READ wantsMessageFocus WRITE setWantsMessageFocus NOTIFY wantsMessageFocusChanged)
    Q_PROPERTY(QString searching READ searching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(int searchRequests READ searchRequests WRITE setSearchRequests NOTIFY searchRequestsChanged)
    Q_PROPERTY(QStringList hushedSessions READ hushedSessionList WRITE setHushedSessionList NOTIFY hushedSessionsChanged)
    Q_PROPERTY(QString clearingId READ clearingId NOTIFY clearingChanged)
    Q_PROPERTY(QString clearingName READ clearingName NOTIFY clearingChanged)
    Q_PROPERTY(bool galleryOpen READ galleryOpen NOTIFY galleryChanged)
    // The shortcuts the Workspace page registered, and the way into the page.
    Q_PROPERTY(ostrel::WorkspaceKeys* workspaceKeys READ workspaceKeys CONSTANT)
    // The settings tab as its place in the list, for the views.
    Q_PROPERTY(int settingsTabIndex READ settingsTabIndex WRITE setSettingsTabIndex NOTIFY settingsTabChanged)

public:
    // Reads the stored widths and hidden flags from the app's defaults.
    // Made by a window: the layout is kept in the preferences of the
    // window's services, read when the window begins; without services it
    // is kept in memory only.
    explicit AppUI(QObject* parent = nullptr);
    // Keeps the layout in `defaults`, which outlive this object.
    explicit AppUI(Defaults& defaults, QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    Panel panel() const { return m_panel; }
    void setPanel(Panel panel);
    // Empty when no commit is asked for.
    QString focusCommit() const { return m_focusCommit; }
    void setFocusCommit(const QString& hash);
    int reloads() const { return m_reloads; }
    void setReloads(int reloads);

    std::optional<Sheet> sheet() const { return m_sheet; }
    SheetKind sheetKind() const { return m_sheet ? m_sheet->kind : SheetKind::None; }
    QString sheetAgentId() const { return m_sheet ? m_sheet->agentId : QString(); }
    QString sheetIdentifier() const { return m_sheet ? m_sheet->identifier() : QString(); }

    bool railOpen() const { return m_railOpen; }
    void setRailOpen(bool open);
    double chatWidth() const { return m_chatWidth; }
    void setChatWidth(double width);
    double railWidth() const { return m_railWidth; }
    void setRailWidth(double width);
    NarrowView narrowView() const { return m_narrowView; }
    void setNarrowView(NarrowView view);
    bool chatHidden() const { return m_chatHidden; }
    void setChatHidden(bool hidden);
    bool workspaceHidden() const { return m_workspaceHidden; }
    void setWorkspaceHidden(bool hidden);
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    qreal bottomInset() const { return m_bottomInset; }
    void setBottomInset(qreal inset);
    bool paletteOpen() const { return m_paletteOpen; }
    void setPaletteOpen(bool open);
    bool environmentSwitcherOpen() const { return m_environmentSwitcherOpen; }
    void setEnvironmentSwitcherOpen(bool open);
    int focusMessageRequests() const { return m_focusMessageRequests; }
    void setFocusMessageRequests(int requests);
    bool wantsMessageFocus() const { return m_wantsMessageFocus; }
    void setWantsMessageFocus(bool wants);
    // The agent whose chat search is open; empty when closed.
    QString searching() const { return m_searching; }
    void setSearching(const QString& agentId);
    int searchRequests() const { return m_searchRequests; }
    void setSearchRequests(int requests);
    QSet<QString> hushedSessions() const { return m_hushedSessions; }
    void setHushedSessions(const QSet<QString>& ids);
    QStringList hushedSessionList() const;
    void setHushedSessionList(const QStringList& ids);
    // The settings sheet's open tab, and where in it to scroll.
    SettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(SettingsTab tab);
    int settingsTabIndex() const { return int(m_settingsTab); }
    void setSettingsTabIndex(int index);
    std::optional<SettingsSection> settingsSection() const { return m_settingsSection; }
    void setSettingsSection(std::optional<SettingsSection> section);

    // Opens the sheet (kind none closes the open one) after closing the rail
    // drawer, the palette and the environment switcher.
    Q_INVOKABLE void showSheet(ostrel::AppUI::SheetKind kind, const QString& agentId = {});
    void showSheet(std::optional<Sheet> sheet);
    Q_INVOKABLE void showPane(ostrel::AppUI::NarrowView view);
    // Closes the open sheet; writes nothing when none is open. The window
    // closes its sheet with it before the app quits.
    Q_INVOKABLE void closeSheet();
    // Opens the search in an agent's chat; `selectAgent` is the store's
    // selection of that agent.
    void searchChat(const QString& agentId, const std::function<void(const QString&)>& selectAgent);
    Q_INVOKABLE void toggleEnvironmentSwitcher();
    Q_INVOKABLE void showVersion(const QString& hash);
    Q_INVOKABLE void requestMessageFocus();

    // The agent whose chat the user asked to clear, until the confirmation
    // is answered; empty when none.
    QString clearingId() const { return m_clearing ? m_clearing->first : QString(); }
    QString clearingName() const { return m_clearing ? m_clearing->second : QString(); }
    Q_INVOKABLE void askToClear(const QString& agentId, const QString& agentName);
    // The confirmation was answered or dismissed.
    Q_INVOKABLE void stopClearing();

    // The gallery the picture viewer shows over the window; none closes it.
    // An equal gallery is stored without a change being announced.
    const std::optional<ImageGallery>& gallery() const { return m_gallery; }
    bool galleryOpen() const { return m_gallery.has_value(); }
    WorkspaceKeys* workspaceKeys() const { return m_workspaceKeys; }
    void setGallery(std::optional<ImageGallery> gallery);
    // Changes the open gallery in place as one announced change.
    void modifyGallery(const std::function<void(ImageGallery&)>& change);
    Q_INVOKABLE void closeGallery() { setGallery(std::nullopt); }

    // The raw text of a narrow view: "Chat" or "Workspace".
    static QString narrowViewText(NarrowView view);
    // The raw text of a panel: "history" or "logs"; empty for none.
    static QString panelText(Panel panel);

signals:
    void panelChanged();
    void focusCommitChanged();
    void reloadsChanged();
    void sheetChanged();
    void railOpenChanged();
    void chatWidthChanged();
    void railWidthChanged();
    void narrowViewChanged();
    void chatHiddenChanged();
    void workspaceHiddenChanged();
    void wideChanged();
    void widthChanged();
    void bottomInsetChanged();
    void paletteOpenChanged();
    void environmentSwitcherOpenChanged();
    void focusMessageRequestsChanged();
    void wantsMessageFocusChanged();
    void searchingChanged();
    void searchRequestsChanged();
    void hushedSessionsChanged();
    void clearingChanged();
    void settingsTabChanged();
    void settingsSectionChanged();
    void galleryChanged();

private:
    void readLayout(Defaults& defaults);
    // The layout's own preferences while no services gave any.
    std::unique_ptr<Defaults> m_ownDefaults;
    Defaults* m_defaults = nullptr;

    Panel m_panel = Panel::None;
    QString m_focusCommit;
    int m_reloads = 0;
    std::optional<Sheet> m_sheet;
    bool m_railOpen = false;
    double m_chatWidth = defaultChatWidth;
    double m_railWidth = defaultRailWidth;
    NarrowView m_narrowView = NarrowView::Chat;
    bool m_chatHidden = false;
    bool m_workspaceHidden = false;
    bool m_wide = false;
    qreal m_width = 0;
    qreal m_bottomInset = 0;
    bool m_paletteOpen = false;
    WorkspaceKeys* m_workspaceKeys;
    bool m_environmentSwitcherOpen = false;
    int m_focusMessageRequests = 0;
    bool m_wantsMessageFocus = false;
    QString m_searching;
    int m_searchRequests = 0;
    QSet<QString> m_hushedSessions;
    std::optional<std::pair<QString, QString>> m_clearing; // id and name
    SettingsTab m_settingsTab = SettingsTab::general;
    std::optional<SettingsSection> m_settingsSection;
    std::optional<ImageGallery> m_gallery;
};

} // namespace ostrel
