/*
 * Converts the shared settings and their nested records between JSON and plain values, and
 * supplies the theme list, channel list, channel parsing and explanation text that go with them.
 * ServerSettings::fromJson sits on top: it picks per key whether absence is an error, a default or
 * none, and passes default-constructed FontSizes, CustomTheme and PaneEffectsSet values as
 * fallbacks. Those fallbacks come from the member initialisers in the header, so changing an
 * initialiser also changes what a missing key decodes to.
 */
#include "model/ServerSettings.h"

namespace ostrel {

json::Decoded<FontSizes> FontSizes::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    FontSizes f;
    // The defaults of 100 apply only when the whole fontSizes object is missing. Once it is given,
    // both sizes must be there: one with agents alone fails.
    r.required(QStringLiteral("agents"), f.agents);
    r.required(QStringLiteral("chat"), f.chat);
    return r.finish(std::move(f));
}

QJsonObject FontSizes::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("agents"), agents).put(QStringLiteral("chat"), chat);
}

json::Decoded<CustomTheme> CustomTheme::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    CustomTheme t;
    // Only the two colours may be left out; a customTheme object without a base does not decode,
    // whereas a missing customTheme becomes mono with no colours.
    r.required(QStringLiteral("base"), t.base);
    r.optional(QStringLiteral("accent"), t.accent);
    r.optional(QStringLiteral("tint"), t.tint);
    return r.finish(std::move(t));
}

QJsonObject CustomTheme::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("base"), base)
        .put(QStringLiteral("accent"), accent)
        .put(QStringLiteral("tint"), tint);
}

json::Decoded<CustomPalette> CustomPalette::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    CustomPalette p;
    // Both maps are required even when only one appearance has overrides; the other is then sent
    // as an empty map.
    r.required(QStringLiteral("light"), p.light);
    r.required(QStringLiteral("dark"), p.dark);
    return r.finish(std::move(p));
}

QJsonObject CustomPalette::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("light"), light).put(QStringLiteral("dark"), dark);
}

json::Decoded<PaneEffects> PaneEffects::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PaneEffects e;
    // These numbers repeat the member initialisers and have to stay equal to them. A pane that is
    // missing altogether takes PaneEffects{}, while an empty pane object takes the values given
    // here, and both should draw alike. An object with only opacity 50 gives opacity 50, blur 12,
    // no glass and no tint.
    r.defaulted(QStringLiteral("opacity"), e.opacity, qint64(82));
    r.defaulted(QStringLiteral("blur"), e.blur, qint64(12));
    r.defaulted(QStringLiteral("glass"), e.glass, false);
    r.optional(QStringLiteral("tint"), e.tint);
    return r.finish(std::move(e));
}

QJsonObject PaneEffects::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("opacity"), opacity)
        .put(QStringLiteral("blur"), blur)
        .put(QStringLiteral("glass"), glass)
        .put(QStringLiteral("tint"), tint);
}

json::Decoded<PaneEffectsSet> PaneEffectsSet::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PaneEffectsSet s;
    // Panes fall back one by one, so a set that holds only chat leaves agents and workspace at
    // their defaults.
    r.defaulted(QStringLiteral("agents"), s.agents, PaneEffects{});
    r.defaulted(QStringLiteral("chat"), s.chat, PaneEffects{});
    r.defaulted(QStringLiteral("workspace"), s.workspace, PaneEffects{});
    return r.finish(std::move(s));
}

QJsonObject PaneEffectsSet::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("agents"), agents)
        .put(QStringLiteral("chat"), chat)
        .put(QStringLiteral("workspace"), workspace);
}

json::Decoded<ServerSettings> ServerSettings::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    ServerSettings s;
    // The one key that must be present: an object holding only the theme "ocean" decodes, with the
    // rest filled by defaults or left as none.
    r.required(QStringLiteral("theme"), s.theme);
    r.defaulted(QStringLiteral("appearance"), s.appearance, Appearance::system);
    r.defaulted(QStringLiteral("uiFont"), s.uiFont, UIFontChoice::system);
    r.defaulted(QStringLiteral("fontSizes"), s.fontSizes, FontSizes{});
    r.defaulted(QStringLiteral("wrapCode"), s.wrapCode, true);
    // Kept optional rather than defaulted to true, so that a missing key stays distinguishable
    // from a sent one and is not written back by toJson.
    r.optional(QStringLiteral("showRunsOn"), s.showRunsOn);
    r.defaulted(QStringLiteral("customTheme"), s.customTheme, CustomTheme{});
    r.optional(QStringLiteral("customPalette"), s.customPalette);
    r.optional(QStringLiteral("background"), s.background);
    r.defaulted(QStringLiteral("panes"), s.panes, PaneEffectsSet{});
    r.defaulted(QStringLiteral("shortcuts"), s.shortcuts, ShortcutOverrides{});
    r.defaulted(QStringLiteral("updateChannel"), s.updateChannel, UpdateChannel::stable);
    // A server that offers the reload choice always sends the key; whatever
    // it holds that is not a known choice (null included) means automatic.
    // Only a missing key means the server does not offer the choice.
    const QString workspaceUpdatesKey = QStringLiteral("workspaceUpdates");
    if (r.has(workspaceUpdatesKey)) {
        // The tolerant read works on a plain value, which is then stored in the optional. "manual"
        // gives manual, an unknown word such as "later" gives automatic, and without the key this
        // block is skipped and the field stays none.
        WorkspaceUpdates updates = WorkspaceUpdates::automatic;
        r.tolerant(workspaceUpdatesKey, updates, WorkspaceUpdates::automatic);
        s.workspaceUpdates = updates;
    }
    r.optional(QStringLiteral("cursorUsage"), s.cursorUsage);
    return r.finish(std::move(s));
}

QJsonObject ServerSettings::toJson() const
{
    // Defaults filled in by decoding are written out like sent values, so the result can hold more
    // keys than the JSON it was decoded from.
    return json::ObjectWriter()
        .put(QStringLiteral("theme"), theme)
        .put(QStringLiteral("appearance"), appearance)
        .put(QStringLiteral("uiFont"), uiFont)
        .put(QStringLiteral("fontSizes"), fontSizes)
        .put(QStringLiteral("wrapCode"), wrapCode)
        .put(QStringLiteral("showRunsOn"), showRunsOn)
        .put(QStringLiteral("customTheme"), customTheme)
        .put(QStringLiteral("customPalette"), customPalette)
        .put(QStringLiteral("background"), background)
        .put(QStringLiteral("panes"), panes)
        .put(QStringLiteral("shortcuts"), shortcuts)
        .put(QStringLiteral("updateChannel"), updateChannel)
        .put(QStringLiteral("workspaceUpdates"), workspaceUpdates)
        .put(QStringLiteral("cursorUsage"), cursorUsage);
}

const QList<ThemeName>& themePresets()
{
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid. Walking the enum table means a theme added there shows up here by itself.
    static const QList<ThemeName> presets = [] {
        QList<ThemeName> list;
        for (const auto& [theme, text] : json::EnumTable<ThemeName>::entries) {
            if (theme != ThemeName::custom)
                list.append(theme);
        }
        return list;
    }();
    return presets;
}

QList<UpdateChannel> updateChannelChoices(bool includeDev)
{
    // The flag only appends dev at the end; stable and beta keep their positions either way.
    if (includeDev)
        return {UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::dev};
    return {UpdateChannel::stable, UpdateChannel::beta};
}

UpdateChannel parseUpdateChannel(const std::optional<QString>& text)
{
    if (!text)
        return UpdateChannel::stable;
    // Makes " Beta " match "beta". Unknown words fall through to stable here, whereas an unknown
    // updateChannel in the settings JSON fails the record.
    const QString word = text->trimmed().toLower();
    if (word == QLatin1StringView("beta"))
        return UpdateChannel::beta;
    if (word == QLatin1StringView("dev"))
        return UpdateChannel::dev;
    return UpdateChannel::stable;
}

QString workspaceUpdatesExplanationText(const std::optional<QString>& version)
{
    // The "v" is added here, so the version must come without one.
    const QString subject = version ? QStringLiteral("Ostrel v") + *version
                                    : QStringLiteral("The Ostrel this app is connected to");
    return subject
        + QStringLiteral(" always reloads the Workspace by itself when its files change. Update Ostrel on that computer to choose.");
}

} // namespace ostrel
