/*
 * Works out the state and footer of a usage switch and passes its changes on to the settings.
 * refresh() gathers the store's values, the static describe() turns them into one UsagePageTexts,
 * and the getters read only the stored copy.
 */
#include "settingspages/UsagePageModel.h"

#include "settingspages/SettingsChanges.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

UsagePageModel::UsagePageModel(QObject* parent) : ServerSettingsPage(parent) {}

UsagePageTexts UsagePageModel::describe(std::optional<bool> cursorUsage, const SettingsSaving& saving,
                                        bool hasWorkspace, const std::optional<QString>& serverVersion)
{
    UsagePageTexts out;
    out.checked = cursorUsage.value_or(false);
    // An unknown setting shows as off and locked. A save still under way locks the switch too,
    // until saving is idle again.
    out.enabled = saving.isIdle() && hasWorkspace && cursorUsage.has_value();
    // A workspace without this setting means a server that offers no choice. Without a workspace
    // nothing is known about the server, so the general explanation below is used.
    if (!cursorUsage && hasWorkspace) {
        const QString subject = serverVersion ? QStringLiteral("Ostrel v") + *serverVersion
                                              : QStringLiteral("The Ostrel this app is connected to");
        out.footer = subject + QStringLiteral(" always reads Cursor’s usage. Update Ostrel on that computer to choose.");
        return out;
    }
    out.footer = QStringLiteral(
        "With this on, Ostrel opens `cursor-agent` in the background, types /usage and reads what the screen shows. "
        "Cursor’s terms do not allow automated scraping, so this is off unless you turn it on. Turning it off also "
        "deletes the last reading.");
    out.footerIsMarkdown = true;
    return out;
}

void UsagePageModel::refresh()
{
    OstrelStore* s = store();
    // Without a store, hasWorkspace is false, which gives an unchecked, disabled switch with the
    // general footer.
    const UsagePageTexts texts = s ? describe(s->server()->settings().cursorUsage, s->server()->settingsSaving(), s->server()->workspace().has_value(),
                                              s->server()->version())
                                   : describe(std::nullopt, SettingsSaving{}, false, std::nullopt);
    if (texts == m_texts)
        return;
    m_texts = texts;
    emit changed();
}

void UsagePageModel::setCursorUsage(bool read)
{
    SettingsChanges(store()).setCursorUsage(read);
    // The switch shows the store's value again, whatever became of the save.
    emit changed();
}

} // namespace ostrel
