#pragma once
// ShortcutSettingsModel: the Shortcuts settings page. It lists every action
// that can carry a shortcut with its keys, records new keys for one action at
// a time, and removes, resets and resets all. App shortcuts are saved to the
// server's settings through the store's save queue, so they follow the user;
// environment shortcuts are kept on this computer by Environments.
//
// While it records, the model is an event filter of the application: it
// takes every key press but Tab before any window, item or shortcut sees it
// (so no bound action runs), and sets the store's `recordingShortcut` so the
// menus and the Workspace's key forwarder stand aside. Made by the page;
// recording ends when the focus leaves the recording row and when the page
// goes. Main thread only.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "environments/Environments.h"
#include "store/OstrelStore.h"
#include "window/Shortcuts.h"

namespace ostrel {

// What the page is drawn from.
struct ShortcutPageInputs {
    Shortcuts::Map overrides;   // the server's app overrides
    Shortcuts::Map environment; // this computer's environment map
    QList<SavedEnvironment> list;
    QString recording; // the action being recorded; empty for none
    bool hasWorkspace = false;
    bool savingIdle = true;
};

struct ShortcutRow {
    QString id;
    QString label;
    QString keyCap;
    bool bound = false;
    bool recording = false;
    bool resettable = false; // the action has an entry in its map
    QString resetHelp;
    QString resetName;
    QString accessibleName;
    QString accessibleHint;
    bool operator==(const ShortcutRow&) const = default;
};

struct ShortcutSection {
    QString title;
    bool keptHere = false;
    QString footer;
    bool enabled = true;
    QList<ShortcutRow> rows;
    bool operator==(const ShortcutSection&) const = default;
};

struct ShortcutPage {
    QList<ShortcutSection> sections;
    bool customised = false;
    bool resetAllEnabled = false;
    bool operator==(const ShortcutPage&) const = default;
};

class ShortcutSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY inputsChanged)
    // [{title, keptHere, footer, enabled, rows: [{id, label, keyCap, bound,
    // recording, resettable, resetHelp, resetName, accessibleName, accessibleHint}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(bool customised READ customised NOTIFY changed)
    Q_PROPERTY(bool resetAllEnabled READ resetAllEnabled NOTIFY changed)
    Q_PROPERTY(QString recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString footer READ footer CONSTANT)

public:
    explicit ShortcutSettingsModel(QObject* parent = nullptr);
    ~ShortcutSettingsModel() override;

    static ShortcutPage describe(const ShortcutPageInputs& inputs);
    static QString holdText() { return QStringLiteral("Hold Ctrl, Super or Alt with the key."); }
    static QString footer();
    // The first environment action whose binding is `canonical`, as a refusal.
    static std::optional<QString> environmentConflict(const QString& canonical, const ShortcutPageInputs& inputs);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);

    QVariantList sections() const;
    bool customised() const { return m_page.customised; }
    bool resetAllEnabled() const { return m_page.resetAllEnabled; }
    QString recording() const { return m_recording; }
    QString error() const { return m_error; }

    // A click on a key cap: starts recording it, or stops when it records.
    Q_INVOKABLE void startRecording(const QString& id);
    // The keyboard focus left the key cap of `id`: recording it ends.
    Q_INVOKABLE void focusLeft(const QString& id);
    // A key press while recording (Qt key and modifiers); true when it was
    // used up. Tab and Shift+Tab go on, to move the focus.
    Q_INVOKABLE bool handleKey(int qtKey, int qtModifiers);
    // The keys that go on while recording.
    static bool movesFocus(int qtKey, int qtModifiers);
    // The keys of a press, as the recorder made them; none when no Ctrl, Super or Alt was held.
    void applyRecordedKeys(const std::optional<QString>& text);
    Q_INVOKABLE void resetShortcut(const QString& id);
    Q_INVOKABLE void resetAll();
    // The page went: recording ends.
    Q_INVOKABLE void pageGone();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void inputsChanged();
    void changed();
    void recordingChanged();
    void errorChanged();

private:
    ShortcutPageInputs gather() const;
    void update();
    void setRecording(const QString& id);
    void setError(const QString& error);
    void setShortcut(const std::optional<QString>& text);
    void saveEnvironmentShortcuts(const Shortcuts::Map& map, const QString& edited);
    // Hands the map to the save queue; the save when it was taken.
    std::shared_ptr<SettingsSave> saveOverrides(const Shortcuts::Map& map);
    void clearEnvironmentShortcuts();

    QPointer<OstrelStore> m_store;
    QPointer<Environments> m_environments;
    QList<QMetaObject::Connection> m_storeConnections;
    QList<QMetaObject::Connection> m_environmentsConnections;
    ShortcutPage m_page;
    QString m_recording;
    QString m_error;
    bool m_filtering = false;
};

} // namespace ostrel
