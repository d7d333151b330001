/*
 * Keeps the pill's notice in step with its sources and carries out its click and dismissal.
 * Setters store a source, follow its signals where the notice depends on them and run recompute,
 * which gathers all inputs afresh and signals only when the chosen notice differs. The texts are
 * derived from that stored notice on each read, so they need no state of their own. Any source may
 * be unset, and recompute then leaves its inputs at their defaults.
 */
#include "updates/UpdatePillState.h"

#include "common/Following.h"
#include "environments/Environments.h"
#include "settings/Defaults.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"
#include "updates/AppUpdater.h"
#include "updates/UpdateLabelLayout.h"
#include "window/AppUI.h"
#include "settings/ViewServices.h"

namespace ostrel {

UpdatePillState::UpdatePillState(QObject* parent)
    : QObject(parent)
{
}

Defaults* UpdatePillState::defaults() const
{
    if (m_defaults)
        return m_defaults;
    return m_services ? m_services->parts().defaults : nullptr;
}

void UpdatePillState::setServices(ViewServices* services)
{
    if (m_services == services)
        return;
    // The saved dismissal is reached through the services, so a new value can change which notice
    // is due.
    m_services = services;
    recompute();
}

void UpdatePillState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    // destroyed is followed as well: the weak pointer is already null when it is emitted, so
    // recompute drops a server notice whose store is gone.
    follow(m_storeConnections, store, this, &UpdatePillState::recompute, &StoreServer::updateChanged,
           &StoreServer::machineChanged, &StoreServer::dismissedUpdateChanged, &QObject::destroyed);
    inputMoved();
}

void UpdatePillState::setEnvironments(Environments* environments)
{
    if (m_environments == environments)
        return;
    m_environments = environments;
    follow(m_environmentsConnections, environments, this, &UpdatePillState::recompute,
           &Environments::selectionChanged, &Environments::listChanged);
    inputMoved();
}

void UpdatePillState::setUpdater(AppUpdater* updater)
{
    if (m_updater == updater)
        return;
    m_updater = updater;
    follow(m_updaterConnections, updater, this, &UpdatePillState::recompute, &AppUpdater::availableChanged);
    inputMoved();
}

void UpdatePillState::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    // No recompute: the window interface is only used by open and plays no part in choosing the
    // notice.
    emit inputsChanged();
}

void UpdatePillState::setDefaults(Defaults* defaults)
{
    m_defaults = defaults;
    recompute();
}

void UpdatePillState::inputMoved()
{
    emit inputsChanged();
    recompute();
}

void UpdatePillState::recompute()
{
    UpdateNotice::Inputs inputs;
    std::optional<SavedEnvironment> environment;
    if (m_environments)
        environment = m_environments->activeEnvironment();
    if (m_updater) {
        // Skipped only when this app can update itself; with an updater that is not configured,
        // the local server's update is still announced.
        inputs.appVersion = m_updater->availableVersion();
        // This computer's server is updated together with the app.
        inputs.skipServer = environment && environment->url == Environments::localURL() && m_updater->isConfigured();
    }
    if (m_store) {
        // The pointer leads into the store's own record and is used only until choose returns; the
        // notice keeps a copy of the version.
        if (m_store->server()->update())
            inputs.serverUpdate = &*m_store->server()->update();
        inputs.serverMachine = m_store->server()->machine();
        inputs.dismissedServer = m_store->server()->dismissedUpdate();
    }
    if (environment)
        inputs.environmentName = environment->name;
    if (Defaults* defaults = this->defaults())
        inputs.dismissedApp = defaults->value(QString::fromLatin1(dismissedAppKey)).toString();
    std::optional<UpdateNotice> notice = UpdateNotice::choose(inputs);
    // Stops here when nothing differs, so the bound texts are not read again for every signal of a
    // source.
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    emit noticeChanged();
}

QString UpdatePillState::title() const
{
    // forApp is true only while a notice exists, which makes the dereference valid.
    return forApp() ? m_notice->composeTitle() : QStringLiteral("Update");
}

QString UpdatePillState::serverName() const
{
    return m_notice ? m_notice->name.value_or(QStringLiteral("server")) : QString();
}

QString UpdatePillState::versionText() const
{
    return m_notice ? QStringLiteral("v") + m_notice->version : QString();
}

QString UpdatePillState::helpText() const
{
    return m_notice ? m_notice->composeText() : QString();
}

QString UpdatePillState::accessibleName() const
{
    return m_notice ? QStringLiteral("Update: ") + m_notice->composeText() : QString();
}

void UpdatePillState::open()
{
    if (!m_notice)
        return;
    // An app notice starts the update directly when the updater can check now; otherwise the click
    // falls through to the updates tab of the settings.
    if (forApp() && m_updater && m_updater->canCheckForUpdates()) {
        m_updater->checkNow();
        return;
    }
    if (!m_ui)
        return;
    m_ui->sheets()->setSettingsTab(SettingsTab::updates);
    // Clears any section set earlier, so an app notice does not land on the connected server's
    // part.
    if (forApp())
        m_ui->sheets()->setSettingsSection(std::nullopt);
    else
        m_ui->sheets()->setSettingsSection(SettingsSection::connectedServer);
    m_ui->sheets()->show(WindowSheets::SheetKind::Settings);
}

void UpdatePillState::dismiss()
{
    if (!m_notice)
        return;
    if (forApp()) {
        if (Defaults* defaults = this->defaults())
            defaults->setValue(QString::fromLatin1(dismissedAppKey), m_notice->version);
        // Needed because changes to the preferences are not followed here. The server branch has
        // no such call: setStore follows dismissedUpdateChanged for it.
        recompute();
    } else if (m_store) {
        m_store->server()->dismissUpdate(m_notice->version);
    }
}

// Gives one map per width, in the same order, including hidden pieces, so the view can match them
// by index. Unless there are four widths, every map says not shown.
QVariantList UpdatePillState::placeLabel(const QList<double>& widths, double width) const
{
    QVariantList out;
    for (const auto& placed : UpdateLabelLayout::place(widths, width, labelGap))
        out.append(QVariantMap{{QStringLiteral("shown"), placed.shown},
                               {QStringLiteral("x"), placed.x},
                               {QStringLiteral("width"), placed.width}});
    return out;
}

// Uses the same gap as placeLabel; with different gaps, a label given its natural width could
// still be cut.
double UpdatePillState::labelWidth(const QList<double>& widths, double proposed) const
{
    return UpdateLabelLayout::fittingWidth(widths, labelGap, proposed);
}

} // namespace ostrel
