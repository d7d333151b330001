#pragma once
// The user's settings that the server keeps, so that every app connected to
// the same server shows the same theme, fonts, panes, shortcuts and update
// choices. Plain values: decoded from the state document, the "settings"
// event and the reply to every settings change; encoded whole only for the
// store's own use (the app sends changes one key at a time).
//
// Decoding is strict except where a default is named: a wrong type or an
// unknown enumeration text fails the whole record. `workspaceUpdates` is the
// one tolerant key (see ServerSettings::fromJson).

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

enum class ThemeName { mono, forest, ocean, ember, plum, custom };
enum class Appearance { system, light, dark };
enum class UIFontChoice { system, rounded, serif, monospaced };
enum class BackgroundPane { agents, chat, workspace };
enum class UpdateChannel { stable, beta, dev };
enum class WorkspaceUpdates { automatic, manual };

} // namespace ostrel

template <>
struct ostrel::json::EnumTable<ostrel::ThemeName> {
    static constexpr std::array entries{
        std::pair{ThemeName::mono, std::string_view("mono")},
        std::pair{ThemeName::forest, std::string_view("forest")},
        std::pair{ThemeName::ocean, std::string_view("ocean")},
        std::pair{ThemeName::ember, std::string_view("ember")},
        std::pair{ThemeName::plum, std::string_view("plum")},
        std::pair{ThemeName::custom, std::string_view("custom")},
    };
};

template <>
struct ostrel::json::EnumTable<ostrel::Appearance> {
    static constexpr std::array entries{
        std::pair{Appearance::system, std::string_view("system")},
        std::pair{Appearance::light, std::string_view("light")},
        std::pair{Appearance::dark, std::string_view("dark")},
    };
};

template <>
struct ostrel::json::EnumTable<ostrel::UIFontChoice> {
    static constexpr std::array entries{
        std::pair{UIFontChoice::system, std::string_view("system")},
        std::pair{UIFontChoice::rounded, std::string_view("rounded")},
        std::pair{UIFontChoice::serif, std::string_view("serif")},
        std::pair{UIFontChoice::monospaced, std::string_view("monospaced")},
    };
};

template <>
struct ostrel::json::EnumTable<ostrel::BackgroundPane> {
    static constexpr std::array entries{
        std::pair{BackgroundPane::agents, std::string_view("agents")},
        std::pair{BackgroundPane::chat, std::string_view("chat")},
        std::pair{BackgroundPane::workspace, std::string_view("workspace")},
    };
};

template <>
struct ostrel::json::EnumTable<ostrel::UpdateChannel> {
    static constexpr std::array entries{
        std::pair{UpdateChannel::stable, std::string_view("stable")},
        std::pair{UpdateChannel::beta, std::string_view("beta")},
        std::pair{UpdateChannel::dev, std::string_view("dev")},
    };
};

// `auto` is a C++ keyword, so the case is spelled out; its raw text is "auto".
template <>
struct ostrel::json::EnumTable<ostrel::WorkspaceUpdates> {
    static constexpr std::array entries{
        std::pair{WorkspaceUpdates::automatic, std::string_view("auto")},
        std::pair{WorkspaceUpdates::manual, std::string_view("manual")},
    };
};

namespace ostrel {

// Text sizes in percent of the normal size. Any integer is taken; the views
// decide what they can draw. Also stored on its own in this device's defaults.
struct FontSizes {
    Q_GADGET
    QML_VALUE_TYPE(fontSizes)
    Q_PROPERTY(qint64 agents MEMBER agents)
    Q_PROPERTY(qint64 chat MEMBER chat)
public:
    qint64 agents = 100;
    qint64 chat = 100;

    static json::Decoded<FontSizes> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const FontSizes&) const = default;
};

// The user's own theme: a built-in base and two optional "#rrggbb" colours.
struct CustomTheme {
    Q_GADGET
    QML_VALUE_TYPE(customTheme)
    Q_PROPERTY(ostrel::ThemeName base MEMBER base)
    Q_PROPERTY(std::optional<QString> accent MEMBER accent)
    Q_PROPERTY(std::optional<QString> tint MEMBER tint)
public:
    ThemeName base = ThemeName::mono;
    std::optional<QString> accent;
    std::optional<QString> tint;

    static json::Decoded<CustomTheme> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const CustomTheme&) const = default;
};

// Colour overrides by palette key, one map per appearance. Keys the theme
// does not know are kept and ignored by it.
struct CustomPalette {
    Q_GADGET
    QML_VALUE_TYPE(customPalette)
    Q_PROPERTY(QMap<QString, QString> light MEMBER light)
    Q_PROPERTY(QMap<QString, QString> dark MEMBER dark)
public:
    QMap<QString, QString> light;
    QMap<QString, QString> dark;

    static json::Decoded<CustomPalette> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const CustomPalette&) const = default;
};

// How one pane is drawn over the background image. Each key falls back to
// its own default when missing or null; no range is enforced.
struct PaneEffects {
    Q_GADGET
    QML_VALUE_TYPE(paneEffects)
    Q_PROPERTY(qint64 opacity MEMBER opacity)
    Q_PROPERTY(qint64 blur MEMBER blur)
    Q_PROPERTY(bool glass MEMBER glass)
    Q_PROPERTY(std::optional<QString> tint MEMBER tint)
public:
    qint64 opacity = 82; // percent
    qint64 blur = 12;    // points
    bool glass = false;
    std::optional<QString> tint;

    static json::Decoded<PaneEffects> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PaneEffects&) const = default;
};

// One PaneEffects per BackgroundPane.
struct PaneEffectsSet {
    Q_GADGET
    QML_VALUE_TYPE(paneEffectsSet)
    Q_PROPERTY(ostrel::PaneEffects agents MEMBER agents)
    Q_PROPERTY(ostrel::PaneEffects chat MEMBER chat)
    Q_PROPERTY(ostrel::PaneEffects workspace MEMBER workspace)
public:
    PaneEffects agents;
    PaneEffects chat;
    PaneEffects workspace;

    static json::Decoded<PaneEffectsSet> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PaneEffectsSet&) const = default;
};

// Keyboard shortcut overrides by command id: a text replaces the default
// shortcut, none removes it, an id not in the map keeps its default.
using ShortcutOverrides = QMap<QString, std::optional<QString>>;

// A default-constructed ServerSettings holds every decoding default (with
// the theme `mono`, which decoding never defaults).
struct ServerSettings {
    Q_GADGET
    QML_VALUE_TYPE(serverSettings)
    Q_PROPERTY(ostrel::ThemeName theme MEMBER theme)
    Q_PROPERTY(ostrel::Appearance appearance MEMBER appearance)
    Q_PROPERTY(ostrel::UIFontChoice uiFont MEMBER uiFont)
    Q_PROPERTY(ostrel::FontSizes fontSizes MEMBER fontSizes)
    Q_PROPERTY(bool wrapCode MEMBER wrapCode)
    Q_PROPERTY(std::optional<bool> showRunsOn MEMBER showRunsOn)
    Q_PROPERTY(ostrel::CustomTheme customTheme MEMBER customTheme)
    Q_PROPERTY(std::optional<ostrel::CustomPalette> customPalette MEMBER customPalette)
    Q_PROPERTY(std::optional<QString> background MEMBER background)
    Q_PROPERTY(ostrel::PaneEffectsSet panes MEMBER panes)
    Q_PROPERTY(ostrel::ShortcutOverrides shortcuts MEMBER shortcuts)
    Q_PROPERTY(ostrel::UpdateChannel updateChannel MEMBER updateChannel)
    Q_PROPERTY(std::optional<ostrel::WorkspaceUpdates> workspaceUpdates MEMBER workspaceUpdates)
    Q_PROPERTY(std::optional<bool> cursorUsage MEMBER cursorUsage)
public:
    ThemeName theme = ThemeName::mono;
    Appearance appearance = Appearance::system;
    UIFontChoice uiFont = UIFontChoice::system;
    FontSizes fontSizes;
    bool wrapCode = true;
    std::optional<bool> showRunsOn; // none: the server does not offer it; read as true
    CustomTheme customTheme;
    std::optional<CustomPalette> customPalette;
    std::optional<QString> background; // the server's name for the image; none: no image
    PaneEffectsSet panes;
    ShortcutOverrides shortcuts;
    UpdateChannel updateChannel = UpdateChannel::stable;
    std::optional<WorkspaceUpdates> workspaceUpdates; // none: the server always reloads by itself
    std::optional<bool> cursorUsage;                  // none: read as off

    static json::Decoded<ServerSettings> fromJson(const QJsonValue& value);
    // Every field under its key; absent optionals are left out.
    QJsonObject toJson() const;
    bool operator==(const ServerSettings&) const = default;
};

// The built-in themes: every ThemeName but `custom`, in declaration order.
const QList<ThemeName>& themePresets();

// The release channels offered to the user; `dev` only while a dev feed is stored.
QList<UpdateChannel> updateChannelChoices(bool includeDev);

// The channel an update feed labels a release with: "beta" and "dev" (after
// trimming and lower-casing) name those channels, anything else is `stable`.
UpdateChannel parseUpdateChannel(const std::optional<QString>& text);

// Shown in place of the Workspace reload choice when a server does not offer it.
QString workspaceUpdatesExplanationText(const std::optional<QString>& version);

} // namespace ostrel
