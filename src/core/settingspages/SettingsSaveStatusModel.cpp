/*
 * Reduces the state of the save queue to one status line, a Retry flag and a list of problems for
 * the fields a page names. Changes of the store, the fields, quiet or the queue's state all end in
 * update, which runs describe and emits linesChanged only when the result differs from the cached
 * lines.
 */
#include "settingspages/SettingsSaveStatusModel.h"

#include <algorithm>

#include "common/Following.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

SettingsSaveStatusModel::SettingsSaveStatusModel(QObject* parent) : QObject(parent) {}

SettingsStatusLines SettingsSaveStatusModel::describe(const SettingsSaving& saving, const SettingsProblems& problems,
                                                      const QList<SettingsField>& fields, bool quiet)
{
    SettingsStatusLines out;
    switch (saving.kind) {
    case SettingsSaving::Kind::idle:
        break;
    case SettingsSaving::Kind::saving:
        // A save that names no field is treated like one of another page: it shows the waiting
        // line, or nothing when quiet.
        if (saving.field && fields.contains(*saving.field)) {
            out.line = QStringLiteral("Saving…");
            out.saving = true;
        } else if (!quiet) {
            out.line = QStringLiteral("Waiting for another change to be saved…");
        }
        break;
    case SettingsSaving::Kind::checking:
        if (!quiet)
            out.line = QStringLiteral("Ostrel reconnected: checking what it has…");
        break;
    case SettingsSaving::Kind::couldNotCheck:
        if (!quiet) {
            out.line = QStringLiteral("Couldn't check Ostrel's settings. Trying again…");
            out.retry = true;
        }
        break;
    }
    // Problems are collected whatever the queue is doing, and quiet does not hide them.
    for (const SettingsField& field : fields) {
        auto it = problems.constFind(field);
        if (it != problems.cend())
            out.problems.append(*it);
    }
    // Sorting makes the list independent of the order of the fields, so reordering them alone does
    // not count as a change in update.
    std::sort(out.problems.begin(), out.problems.end());
    return out;
}

void SettingsSaveStatusModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    follow(m_storeConnections, store, this, &SettingsSaveStatusModel::update, &StoreServer::settingsSavingChanged,
           &StoreServer::settingsProblemsChanged);
    emit storeChanged();
    update();
}

void SettingsSaveStatusModel::setFields(const QStringList& fields)
{
    if (fields == m_fields)
        return;
    m_fields = fields;
    emit fieldsChanged();
    update();
}

void SettingsSaveStatusModel::setQuiet(bool quiet)
{
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    emit fieldsChanged();
    update();
}

void SettingsSaveStatusModel::update()
{
    QList<SettingsField> fields;
    for (const QString& key : std::as_const(m_fields)) {
        // Keys that name no known field are skipped, so they match neither a save nor a problem.
        if (auto field = SettingsField::fromKey(key))
            fields.append(*field);
    }
    // Without a store the lines stay empty, which clears what the previous store had shown.
    SettingsStatusLines lines;
    if (m_store)
        lines = describe(m_store->server()->settingsSaving(), m_store->server()->settingsProblems(), fields, m_quiet);
    if (lines == m_lines)
        return;
    m_lines = lines;
    emit linesChanged();
}

void SettingsSaveStatusModel::retry()
{
    if (m_store)
        m_store->server()->settingsSaves()->retryCheck();
}

} // namespace ostrel
