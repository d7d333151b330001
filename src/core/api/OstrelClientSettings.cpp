// The server settings endpoints of OstrelClient: each changes one setting
// and gives back the whole ServerSettings the server then holds.

#include "api/OstrelClient.h"

namespace ostrel {

namespace {

// The path shared by the setters that PATCH. Each of them sends a single top-level key, so a
// change to one setting does not carry old values of the others. The background image has a path
// of its own.
const QString kSettings = QStringLiteral("/settings");

// Absent colours are sent as null so the server clears them.
QJsonValue colour(const std::optional<QString>& text)
{
    // The null is spelled out because a key that is left out would not tell the server to clear
    // anything.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

SettingsWriting::Saved OstrelClient::setTheme(ThemeName theme) const
{
    // enumText gives the text form of the enum value, so the request does not depend on the enum's
    // numbers. The other enum settings are written the same way.
    return sendJSON<ServerSettings>("PATCH", kSettings, QJsonObject{{QStringLiteral("theme"), json::enumText(theme)}});
}

SettingsWriting::Saved OstrelClient::setAppearance(Appearance appearance) const
{
    return sendJSON<ServerSettings>("PATCH", kSettings,
                                    QJsonObject{{QStringLiteral("appearance"), json::enumText(appearance)}});
}

SettingsWriting::Saved OstrelClient::setUIFont(UIFontChoice font) const
{
    return sendJSON<ServerSettings>("PATCH", kSettings, QJsonObject{{QStringLiteral("uiFont"), json::enumText(font)}});
}

SettingsWriting::Saved OstrelClient::setWrapCode(bool wrap) const
{
    // False is sent as a JSON false, so switching the setting off is as explicit as switching it
    // on.
    return sendJSON<ServerSettings>("PATCH", kSettings, QJsonObject{{QStringLiteral("wrapCode"), wrap}});
}

SettingsWriting::Saved OstrelClient::setShowRunsOn(bool show) const
{
    return sendJSON<ServerSettings>("PATCH", kSettings, QJsonObject{{QStringLiteral("showRunsOn"), show}});
}

SettingsWriting::Saved OstrelClient::setCursorUsage(bool read) const
{
    return sendJSON<ServerSettings>("PATCH", kSettings, QJsonObject{{QStringLiteral("cursorUsage"), read}});
}

SettingsWriting::Saved OstrelClient::setWorkspaceUpdates(WorkspaceUpdates updates) const
{
    return sendJSON<ServerSettings>("PATCH", kSettings,
                                    QJsonObject{{QStringLiteral("workspaceUpdates"), json::enumText(updates)}});
}

SettingsWriting::Saved OstrelClient::setFontSizes(FontSizes sizes) const
{
    // The sizes travel as one object, so the caller passes the full FontSizes even when one size
    // changed.
    return sendJSON<ServerSettings>("PATCH", kSettings, QJsonObject{{QStringLiteral("fontSizes"), sizes.toJson()}});
}

SettingsWriting::Saved OstrelClient::setUpdateChannel(UpdateChannel channel) const
{
    return sendJSON<ServerSettings>("PATCH", kSettings,
                                    QJsonObject{{QStringLiteral("updateChannel"), json::enumText(channel)}});
}

SettingsWriting::Saved OstrelClient::setCustomTheme(CustomTheme theme) const
{
    // All three keys are always present. With accent "#ff8800" and no tint, the body holds
    // "accent": "#ff8800" and "tint": null, so a caller must pass along a colour it wants to keep.
    const QJsonObject custom{{QStringLiteral("base"), json::enumText(theme.base)},
                             {QStringLiteral("accent"), colour(theme.accent)},
                             {QStringLiteral("tint"), colour(theme.tint)}};
    return sendJSON<ServerSettings>("PATCH", kSettings, QJsonObject{{QStringLiteral("customTheme"), custom}});
}

SettingsWriting::Saved OstrelClient::setPaneEffects(BackgroundPane pane, PaneEffects effects) const
{
    // The pane's four values are sent together and as given; no range is checked here for opacity
    // or blur.
    const QJsonObject one{{QStringLiteral("opacity"), effects.opacity},
                          {QStringLiteral("blur"), effects.blur},
                          {QStringLiteral("glass"), effects.glass},
                          {QStringLiteral("tint"), colour(effects.tint)}};
    // Only this pane: the others keep what the server holds.
    return sendJSON<ServerSettings>("PATCH", kSettings,
                                    QJsonObject{{QStringLiteral("panes"), QJsonObject{{json::enumText(pane), one}}}});
}

// An absent image removes the background, while an image that is present but empty is refused. It
// is a coroutine because the refusal has to come back as a finished task without any request.
SettingsWriting::Saved OstrelClient::setBackground(std::optional<QByteArray> image) const
{
    if (!image)
        co_return co_await send<ServerSettings>(ApiRequest::remove(QStringLiteral("/settings/background")));
    // The limit is 10 * 1024 * 1024 = 10,485,760 bytes. An image of exactly that size is sent; one
    // byte more fails here, before any upload starts.
    if (image->isEmpty() || image->size() > kMaxBackgroundBytes)
        co_return OstrelError{QStringLiteral("Choose an image up to 10 MB."), std::nullopt, std::nullopt};
    co_return co_await send<ServerSettings>(
        ApiRequest::withBody("PUT", QStringLiteral("/settings/background"), std::move(*image), "image/*"));
}

// Since the map is sent complete, the caller must pass every override that should remain, not just
// the one that changed.
SettingsWriting::Saved OstrelClient::setShortcuts(ShortcutOverrides shortcuts) const
{
    // The whole map each time; a removed shortcut is sent as null.
    return sendJSON<ServerSettings>("PATCH", kSettings,
                                    QJsonObject{{QStringLiteral("shortcuts"), json::write(shortcuts)}});
}

} // namespace ostrel
