#pragma once
// WindowSheets: what one window shows over its panes: the open sheet (and
// the settings sheet's tab and section), the command palette, the
// environment switcher, the confirmation before a chat is cleared and the
// picture gallery.
//
// Owned by the window's AppUI (`ui.sheets`), beside the layout whose rail
// drawer a sheet, the palette or the switcher closes as it opens. Main thread
// only. Every property notifies only when its value really changes; `kind`,
// `agentId` and `identifier` notify on every `show`.

#include <functional>
#include <optional>
#include <utility>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/PreviewImage.h"
#include "settings/SettingsSearch.h"

namespace ostrel {

class WindowLayout;

class WindowSheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each window's AppUI owns its sheets.")
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

public:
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

private:
    Q_PROPERTY(SheetKind kind READ kind NOTIFY sheetChanged)
    Q_PROPERTY(QString agentId READ agentId NOTIFY sheetChanged)
    Q_PROPERTY(QString identifier READ identifier NOTIFY sheetChanged)
    // The settings tab as its place in the list, for the views.
    Q_PROPERTY(int settingsTabIndex READ settingsTabIndex WRITE setSettingsTabIndex NOTIFY settingsTabChanged)
    Q_PROPERTY(bool paletteOpen READ paletteOpen WRITE setPaletteOpen NOTIFY paletteOpenChanged)
    Q_PROPERTY(bool environmentSwitcherOpen READ environmentSwitcherOpen WRITE setEnvironmentSwitcherOpen NOTIFY
                   environmentSwitcherOpenChanged)
    Q_PROPERTY(QString clearingId READ clearingId NOTIFY clearingChanged)
    Q_PROPERTY(QString clearingName READ clearingName NOTIFY clearingChanged)
    Q_PROPERTY(bool galleryOpen READ galleryOpen NOTIFY galleryChanged)

public:
    // `layout` is the window's, which outlives this object.
    explicit WindowSheets(WindowLayout& layout, QObject* parent = nullptr);

    std::optional<Sheet> sheet() const { return m_sheet; }
    SheetKind kind() const { return m_sheet ? m_sheet->kind : SheetKind::None; }
    QString agentId() const { return m_sheet ? m_sheet->agentId : QString(); }
    QString identifier() const { return m_sheet ? m_sheet->identifier() : QString(); }

    // Opens the sheet (kind none closes the open one) after closing the rail
    // drawer, the palette and the environment switcher.
    Q_INVOKABLE void show(ostrel::WindowSheets::SheetKind kind, const QString& agentId = {});
    void show(std::optional<Sheet> sheet);
    // Closes the open sheet; writes nothing when none is open. The window
    // closes its sheet with it before the app quits.
    Q_INVOKABLE void close();

    // The settings sheet's open tab, and where in it to scroll.
    SettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(SettingsTab tab);
    int settingsTabIndex() const { return int(m_settingsTab); }
    void setSettingsTabIndex(int index);
    std::optional<SettingsSection> settingsSection() const { return m_settingsSection; }
    void setSettingsSection(std::optional<SettingsSection> section);

    bool paletteOpen() const { return m_paletteOpen; }
    void setPaletteOpen(bool open);
    bool environmentSwitcherOpen() const { return m_environmentSwitcherOpen; }
    void setEnvironmentSwitcherOpen(bool open);
    Q_INVOKABLE void toggleEnvironmentSwitcher();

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
    void setGallery(std::optional<ImageGallery> gallery);
    // Changes the open gallery in place as one announced change.
    void modifyGallery(const std::function<void(ImageGallery&)>& change);
    Q_INVOKABLE void closeGallery() { setGallery(std::nullopt); }

signals:
    void sheetChanged();
    void settingsTabChanged();
    void settingsSectionChanged();
    void paletteOpenChanged();
    void environmentSwitcherOpenChanged();
    void clearingChanged();
    void galleryChanged();

private:
    WindowLayout& m_layout;
    std::optional<Sheet> m_sheet;
    SettingsTab m_settingsTab = SettingsTab::general;
    std::optional<SettingsSection> m_settingsSection;
    bool m_paletteOpen = false;
    bool m_environmentSwitcherOpen = false;
    std::optional<std::pair<QString, QString>> m_clearing; // id and name
    std::optional<ImageGallery> m_gallery;
};

} // namespace ostrel
