#pragma once
// Shortcuts: everything fixed about the app's keyboard shortcuts and the pure
// conversions of their text form.
//
// A shortcut is kept, compared and shared with the server as text such as
// "Mod+Shift+K" or "Mod+Alt+E"; other devices read the same text, so it is
// never rewritten for this desktop. On Linux "Mod" is the Ctrl key, "Ctrl" is
// the Super key, "Alt" and "Shift" are themselves; only what the user reads
// (`displayText`) and what Qt obeys (`keySequence`) use this desktop's names.
//
// Also here: the table of actions that can carry a shortcut, their defaults,
// the environment actions, the effective bindings and the validation of the
// user's maps with its sentences. Constant tables and functions of their
// arguments only; main thread.

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "common/Result.h"
#include "environments/SavedEnvironment.h"

namespace ostrel {

// The error of every refused shortcut: one full sentence.
struct ShortcutError {
    QString message;
    bool operator==(const ShortcutError&) const = default;
};

namespace Shortcuts {

// One action that can carry a shortcut.
struct Action {
    QString id;
    QString label;
    QString group;
    bool operator==(const Action&) const = default;
};

// Action id to shortcut text; none for a shortcut the user removed.
using Map = QMap<QString, std::optional<QString>>;
// Action id to the shortcut text in effect.
using Bindings = QMap<QString, QString>;

// Search in a chat: not an action of either table, and never rebound.
inline constexpr auto searchChatId = "searchChat";
inline constexpr auto searchChatShortcut = "Mod+F";
inline constexpr auto environmentPrefix = "environment:";

// The 24 app actions, in the order the settings and the validation walk them.
const QList<Action>& actions();
// The 13 default app shortcuts by action id.
const Bindings& defaults();
// The three fixed environment actions, then one per saved environment.
QList<Action> environmentActions(const QList<SavedEnvironment>& list);
const Bindings& environmentDefaults();
// "environment:" and the environment's id in upper case.
QString environmentActionId(const QUuid& id);

// Why a Ctrl+Shift shortcut is refused: those belong to the Workspace page.
QString workspaceSentence();
// The modifiers include "Mod" and "Shift", spelled exactly so.
bool isWorkspaceShortcut(const QString& text);

// The 26 key names besides single characters.
const QStringList& namedKeys();
// Keys that stay with the desktop even with Ctrl and Shift held.
const QSet<QString>& systemKeys();

struct Parts {
    QStringList modifiers;
    QString key;
    bool operator==(const Parts&) const = default;
};

// Splits at "+" without checking anything or changing letter case.
Parts split(const QString& text);
// The canonical text, or none when the text is not a shortcut.
std::optional<QString> normalize(const QString& text);
// What the user reads: "Ctrl+Shift+K", "Super+E", "Ctrl+Up".
QString displayText(const QString& text);
// The key sequence Qt obeys and menus show ("Ctrl+K", "Meta+Return"), or
// none when the key has none (F-keys, unknown names).
std::optional<QString> keySequence(const QString& text);
// The key event a Workspace page is handed: "key", "code", "metaKey",
// "ctrlKey", "altKey".
QJsonObject pageEvent(const QString& text);
// The text of a pressed key with the modifiers held (`command` is Ctrl on
// this desktop, `control` Super, `option` Alt); none without Ctrl, Super or
// Alt, or without a key.
std::optional<QString> makeText(const QString& key, bool command, bool control, bool option, bool shift);
// The key name of a Qt key event (its key code and the text it produced);
// none for a key that cannot be part of a shortcut.
std::optional<QString> keyName(int qtKey);
// makeText of a Qt key event.
std::optional<QString> textFromKeyEvent(int qtKey, int qtModifiers);

// The label of an app action, or the id itself.
QString label(const QString& id);
// The app default of the id, else its environment default.
std::optional<QString> defaultShortcut(const QString& id);
bool isEnvironmentAction(const QString& id);

// The bindings in effect for the user's app overrides.
Bindings appBindings(const Map& overrides);
// The environment bindings in effect; a default that is one of `taken` (the
// texts of the app bindings) yields.
Bindings environmentBindings(const Map& map, const QList<SavedEnvironment>& list, const QSet<QString>& taken);
// The palette's and the menus' map: the app bindings, plus each environment
// binding whose id the app bindings lack.
Bindings allBindings(const Bindings& app, const Bindings& environment);
QSet<QString> texts(const Bindings& bindings);

// Cleans the app overrides for storing, or gives the first refusal. Entries
// are checked in the order of the actions table, then unknown ids in sorted
// order, so the same map always gives the same sentence.
Result<Map, ShortcutError> validateOverrides(const Map& overrides);
// The same for this device's environment map; `edited` is the id the user
// just changed, whose default then may not silently yield.
Result<Map, ShortcutError> validateEnvironmentShortcuts(const Map& map, const QList<SavedEnvironment>& list,
                                                        const Bindings& appBindings,
                                                        const std::optional<QString>& edited = std::nullopt);

} // namespace Shortcuts
} // namespace ostrel
