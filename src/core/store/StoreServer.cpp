/*
 * Holds what one store shows of its server and signals bound views when a value really changes.
 * Plain records arrive through the show methods, `applyUsage` and `forget`, which all write
 * through `assign`. Settings take a longer way: the constructor reads a preset from this device's
 * preferences and hands it to the save queue, and the queue calls back into `showSettingsState`,
 * which updates the fields and mirrors the look into the preferences for the next launch. The
 * queue's hooks can run late, so they hold the server through a guarded pointer.
 */
#include "store/StoreServer.h"

#include <QPointer>

#include "api/OstrelClient.h"
#include "settings/Defaults.h"

namespace ostrel {

namespace {

// The read of the save queue: the settings of a fresh state snapshot.
QCoro::Task<> readSettings(QPointer<StoreServer> server, const StoreContext* context, SettingsSaves::Done done)
{
    // Checked before `context` is used: the pointer leads to the server's context and is not
    // guarded itself. Each path through this coroutine calls `done` exactly once.
    if (!server) {
        done(SettingsFailure::storeGone());
        co_return;
    }
    OstrelClient* client = context->client();
    if (!client) {
        done(SettingsFailure::request(OstrelError::notConnected().message));
        co_return;
    }
    // After this suspension only `state` and `done` are used, both kept in the coroutine's frame,
    // so the server may be destroyed while the fetch runs.
    auto state = co_await client->fetchState();
    if (!state)
        done(SettingsFailure::request(state.error().message));
    else
        done(state->settings);
}

} // namespace

// Scoped stores get keys of their own: theme with scope `home` gives `ostrel.theme.home`, and with
// an empty scope plain `ostrel.theme`. Changing a base text here leaves values stored under the
// old key unread.
QString storeDefaultsKey(StoreDefault kind, const QString& scope)
{
    QString base;
    switch (kind) {
    case StoreDefault::selectedAgent:
        base = QStringLiteral("ostrel.selectedAgent");
        break;
    case StoreDefault::theme:
        base = QStringLiteral("ostrel.theme");
        break;
    case StoreDefault::appearance:
        base = QStringLiteral("ostrel.appearance");
        break;
    case StoreDefault::uiFont:
        base = QStringLiteral("ostrel.uiFont");
        break;
    case StoreDefault::fontSizes:
        base = QStringLiteral("ostrel.fontSizes");
        break;
    case StoreDefault::dismissedServerUpdate:
        base = QStringLiteral("ostrel.dismissedUpdate.server");
        break;
    }
    return scope.isEmpty() ? base : base + u'.' + scope;
}

// Keeps a reference to `context`, which must therefore outlive this object.
StoreServer::StoreServer(const StoreContext& context, QString scope, QObject* parent)
    : QObject(parent), m_context(context), m_scope(std::move(scope))
{
    // Must come before the queue is built, because `saves.preset` copies `m_settings`.
    readPresetSettings();
    QPointer<StoreServer> self(this);
    const StoreContext* shared = &m_context;
    SettingsSaves::Context saves;
    saves.preset = m_settings;
    saves.scheduler = m_context.services().scheduler;
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    // The empty return value gives the queue nothing to abandon the read with.
    saves.fetch = [self, shared](SettingsSaves::Done done) -> SettingsSaves::Abandon {
        readSettings(self, shared, std::move(done));
        return {};
    };
    saves.show = [self](const ServerSettings& value, const SettingsSaving& saving, const SettingsProblems& problems) {
        if (self)
            self->showSettingsState(value, saving, problems);
    };
    m_settingsSaves = std::make_unique<SettingsSaves>(std::move(saves));
    m_dismissedUpdate = m_context.services().defaults->get<QString>(key(StoreDefault::dismissedServerUpdate));
}

StoreServer::~StoreServer() = default;

// `T` is deduced from both `field` and `value`, so callers wrap plain values in `std::optional` to
// match the field's type. The field is written before the signal goes out, so a slot already reads
// the new value.
template <class T>
bool StoreServer::assign(T& field, T value, void (StoreServer::*changed)())
{
    if (field == value)
        return false;
    field = std::move(value);
    emit(this->*changed)();
    return true;
}

// Signals go out field by field, so a slot for an early one, such as `workspaceChanged`, can still
// read the old version or update.
void StoreServer::showState(const AppInfo& info)
{
    assign(m_workspace, std::optional<WorkspaceInfo>(info.workspace), &StoreServer::workspaceChanged);
    assign(m_installed, info.installed, &StoreServer::installedChanged);
    assign(m_version, info.version, &StoreServer::versionChanged);
    assign(m_build, info.build, &StoreServer::buildChanged);
    // An empty machine name is stored as none, so readers of the optional have one case for
    // "unknown".
    std::optional<QString> machine = info.machine;
    if (machine && machine->isEmpty())
        machine.reset();
    assign(m_machine, machine, &StoreServer::machineChanged);
    // Flags the server leaves out count as false.
    assign(m_files, ServerFiles{info.local.value_or(false), info.filePreviews.value_or(false)},
           &StoreServer::filesChanged);
    assign(m_isService, info.service.value_or(false), &StoreServer::isServiceChanged);
    // A snapshot without an update clears the one held.
    assign(m_update, info.update, &StoreServer::updateChanged);
}

void StoreServer::handleReconnect()
{
    m_settingsSaves->handleReconnect();
    // Back to the defaults until the next `showState` fills them in.
    assign(m_files, ServerFiles{}, &StoreServer::filesChanged);
}

void StoreServer::forget()
{
    assign(m_workspace, std::optional<WorkspaceInfo>(), &StoreServer::workspaceChanged);
    assign(m_latestCommit, std::optional<Commit>(), &StoreServer::latestCommitChanged);
    assign(m_usageReport, std::optional<UsageReport>(), &StoreServer::usageReportChanged);
    // Goes with the report, so the next report is taken whatever its boot.
    m_usageBootBefore.reset();
    assign(m_push, std::optional<PushStatus>(), &StoreServer::pushChanged);
    assign(m_update, std::optional<UpdateInfo>(), &StoreServer::updateChanged);
    assign(m_health, std::optional<HealthStatus>(), &StoreServer::healthChanged);
}

void StoreServer::showPush(const PushStatus& push)
{
    assign(m_push, std::optional<PushStatus>(push), &StoreServer::pushChanged);
}

void StoreServer::showUpdate(const UpdateInfo& update)
{
    assign(m_update, std::optional<UpdateInfo>(update), &StoreServer::updateChanged);
}

void StoreServer::showHealth(const HealthStatus& health)
{
    assign(m_health, std::optional<HealthStatus>(health), &StoreServer::healthChanged);
}

void StoreServer::showLatestCommit(const Commit& commit)
{
    assign(m_latestCommit, std::optional<Commit>(commit), &StoreServer::latestCommitChanged);
}

void StoreServer::showBackend(const BackendStatus& backend)
{
    // The backend status lives inside the Workspace record, so without one there is nowhere to
    // keep it and it is dropped.
    if (!m_workspace)
        return;
    // Edits a copy: changing the held record in place would make `assign` see equal values and
    // send no signal.
    WorkspaceInfo workspace = *m_workspace;
    workspace.backend = backend;
    assign(m_workspace, std::optional<WorkspaceInfo>(workspace), &StoreServer::workspaceChanged);
}

void StoreServer::dismissUpdate(const QString& version)
{
    assign(m_dismissedUpdate, std::optional<QString>(version), &StoreServer::dismissedUpdateChanged);
    m_context.services().defaults->setValue(key(StoreDefault::dismissedServerUpdate), version);
}

// Orders reports by `boot`, then by `seq`. Holding boot A with seq 5, a report of A with seq 4 is
// dropped. A report of boot B is taken and A is remembered, so a late report of A is then dropped.
void StoreServer::applyUsage(const UsageReport& report)
{
    auto take = [&] {
        assign(m_usageReport, std::optional<UsageReport>(report), &StoreServer::usageReportChanged);
    };
    if (!m_usageReport) {
        // Nothing held: a report of a boot already replaced once is stale.
        if (report.boot && m_usageBootBefore == report.boot)
            return;
        take();
        return;
    }
    const UsageReport& held = *m_usageReport;
    // Two reports without a boot also compare equal here. If either lacks a `seq`, their order is
    // unknown and the new one is taken.
    if (report.boot == held.boot) {
        if (report.seq && held.seq && *report.seq < *held.seq)
            return;
        take();
        return;
    }
    // Without a boot the report cannot be placed before or after the held one, so it is taken, and
    // the held boot counts as replaced.
    if (!report.boot) {
        m_usageBootBefore = held.boot;
        take();
        return;
    }
    if (m_usageBootBefore == report.boot)
        return;
    // Must precede `take()`: `held` refers into `m_usageReport`, which `take()` overwrites. One
    // replaced boot is remembered at a time.
    m_usageBootBefore = held.boot;
    take();
}

// Sets `m_settings` directly, without a signal, as it runs inside the constructor. Missing or
// unknown texts fall back to the values given here.
void StoreServer::readPresetSettings()
{
    const Defaults& defaults = *m_context.services().defaults;
    auto text = [&](StoreDefault kind) { return defaults.get<QString>(key(kind)).value_or(QString()); };

    ServerSettings preset;
    preset.theme = json::enumFromText<ThemeName>(text(StoreDefault::theme)).value_or(ThemeName::mono);
    preset.appearance = json::enumFromText<Appearance>(text(StoreDefault::appearance)).value_or(Appearance::system);
    preset.uiFont = json::enumFromText<UIFontChoice>(text(StoreDefault::uiFont)).value_or(UIFontChoice::system);
    // Written as a JSON object; a launch argument gives the same JSON as text.
    const QJsonValue sizes = defaults.value(key(StoreDefault::fontSizes));
    auto decoded = sizes.isString() ? json::decode<FontSizes>(sizes.toString().toUtf8()) : json::read<FontSizes>(sizes);
    // Sizes that cannot be read leave the defaults of `ServerSettings` in place.
    if (decoded)
        preset.fontSizes = *decoded;
    m_settings = preset;
}

void StoreServer::showSettingsState(const ServerSettings& settings, const SettingsSaving& saving,
                                    const SettingsProblems& problems)
{
    // Settings come first, so a slot for `settingsChanged` can still read the previous saving
    // state and problems.
    showSettings(settings);
    assign(m_settingsSaving, saving, &StoreServer::settingsSavingChanged);
    assign(m_settingsProblems, problems, &StoreServer::settingsProblemsChanged);
}

void StoreServer::showSettings(const ServerSettings& settings)
{
    assign(m_settings, settings, &StoreServer::settingsChanged);

    Defaults& defaults = *m_context.services().defaults;
    // Compares first, so showing the same settings again writes nothing to the preferences.
    auto keep = [&](StoreDefault kind, const QJsonValue& value) {
        const QString name = key(kind);
        if (defaults.value(name) != value)
            defaults.setValue(name, value);
    };
    // The preferences hold just a theme name, not the custom theme's details, so a custom theme is
    // stored as its base and the next launch starts from that.
    const ThemeName theme = settings.theme == ThemeName::custom ? settings.customTheme.base : settings.theme;
    keep(StoreDefault::theme, json::enumText(theme));
    keep(StoreDefault::appearance, json::enumText(settings.appearance));
    keep(StoreDefault::uiFont, json::enumText(settings.uiFont));
    keep(StoreDefault::fontSizes, settings.fontSizes.toJson());
}

QString StoreServer::formatVersion(const QString& version) const
{
    // A known server version without a build marks a server run from source. `1.4.0` then becomes
    // `1.4.0 (dev, from source)`, otherwise `v1.4.0`. The test looks at the held server, not at
    // the `version` passed in.
    if (m_version && !m_build)
        return version + QStringLiteral(" (dev, from source)");
    return u'v' + version;
}

std::optional<QUrl> StoreServer::makeBackgroundURL() const
{
    OstrelClient* client = m_context.client();
    if (!m_settings.background || !client)
        return std::nullopt;
    return client->backgroundImageURL(*m_settings.background);
}

} // namespace ostrel
