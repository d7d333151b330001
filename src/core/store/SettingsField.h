#pragma once
// Which server setting a change concerns, what the save queue is doing, and
// how a settings save can fail. Plain values, any thread.

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/ServerSettings.h"

namespace ostrel {

// One key of ServerSettings; `pane` names one pane's entry of `panes`.
struct SettingsField {
    enum class Kind {
        theme,
        appearance,
        uiFont,
        wrapCode,
        showRunsOn,
        cursorUsage,
        workspaceUpdates,
        fontSizes,
        updateChannel,
        customTheme,
        background,
        shortcuts,
        pane,
    };

    Kind kind = Kind::theme;
    BackgroundPane pane = BackgroundPane::agents; // read only for Kind::pane

    static SettingsField of(Kind kind) { return {kind, BackgroundPane::agents}; }
    static SettingsField forPane(BackgroundPane pane) { return {Kind::pane, pane}; }

    // "theme", "workspaceUpdates", "pane.chat": how views name the field.
    QString key() const;
    static std::optional<SettingsField> fromKey(const QString& key);

    bool operator==(const SettingsField& other) const
    {
        return kind == other.kind && (kind != Kind::pane || pane == other.pane);
    }
};

size_t qHash(const SettingsField& field, size_t seed = 0);

using SettingsProblems = QHash<SettingsField, QString>;

// What the settings pages show about the save queue.
struct SettingsSaving {
    Q_GADGET
    QML_VALUE_TYPE(settingsSaving)
    Q_PROPERTY(bool idle READ isIdle)
    Q_PROPERTY(QString field READ fieldKey)
public:
    enum class Kind {
        idle,
        saving,        // `field` is in flight
        checking,      // a save's outcome is unknown; the server's value is read again
        couldNotCheck, // a read of the current check failed; reading goes on
    };

    Kind kind = Kind::idle;
    std::optional<SettingsField> field;

    static SettingsSaving savingField(SettingsField field) { return {Kind::saving, field}; }
    bool isIdle() const { return kind == Kind::idle; }
    QString fieldKey() const { return field ? field->key() : QString(); }
    bool operator==(const SettingsSaving&) const = default;
};

// Why a settings save did not go through; `text` is the sentence shown.
struct SettingsFailure {
    enum class Kind {
        storeGone,  // the environment was removed
        saveUnknown, // a reconnect came before the answer
        saveRefused, // another save was under way
        settings,    // the server took the change but its answer says otherwise
        request,     // the request failed, or could not be made
    };

    Kind kind = Kind::request;
    QString text;

    static SettingsFailure storeGone();
    static SettingsFailure saveUnknown();
    static SettingsFailure saveRefused();
    static SettingsFailure settings(QString message) { return {Kind::settings, std::move(message)}; }
    static SettingsFailure request(QString message) { return {Kind::request, std::move(message)}; }
    bool operator==(const SettingsFailure&) const = default;
};

} // namespace ostrel
