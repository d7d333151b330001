/*
 * Measures a server's storage for a chosen age in days and removes the files older than that. A
 * change of age, store or address starts a measurement, whose answer lands in m_storage together
 * with the age it was made for; the text getters derive what they say from those two and m_days.
 * Removal goes in order: askToRemove opens the question, confirmRemove closes it and checks again,
 * and prune sends the request and takes the new numbers from its result. The counter m_measures
 * decides which of several overlapping answers may still write.
 */
#include "settingspages/StoragePageModel.h"

#include <QVariantMap>

#include "model/TimeTexts.h"
#include "settingspages/PageTexts.h"
#include "store/ServerDataOperations.h"
#include "store/StoreServer.h"

namespace ostrel {

const QList<StorageAge>& StoragePageModel::storageAges()
{
    // ageIndex, setAgeIndex and ageNames all go by position in this list, so its order is the
    // order of the choices. The starting age, 90 days, is the second entry, which gives index 1.
    static const QList<StorageAge> ages{
        {30, QStringLiteral("30 days")},
        {90, QStringLiteral("3 months")},
        {180, QStringLiteral("6 months")},
        {365, QStringLiteral("1 year")},
    };
    return ages;
}

QString StoragePageModel::ageName(int days)
{
    for (const StorageAge& age : storageAges()) {
        if (age.days == days)
            return age.name;
    }
    // An age outside the list still gets a text, counted in days: 45 matches no entry and becomes
    // countedNoun(45, "day").
    return countedNoun(days, QStringLiteral("day"));
}

QString StoragePageModel::chatStorageText(qint64 messages, qint64 files, qint64 bytes)
{
    QString text = countedNoun(messages, QStringLiteral("message"));
    if (files >= 1)
        text += QStringLiteral(" · ") + countedNoun(files, QStringLiteral("file")) + QStringLiteral(", ")
            + byteCountText(bytes);
    return text;
}

StoragePageModel::StoragePageModel(QObject* parent) : StorePageModel(parent) {}

void StoragePageModel::setDays(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    m_done.clear();
    // A question asked about the other age's files is not answered for this one.
    m_confirming = false;
    // After a change from 90 to 180 days m_measuredDays is still 90, so current() is false and the
    // remove texts show measuringText. Going back to 90 before the answer arrives makes the kept
    // numbers current again.
    emit changed();
    measure();
}

int StoragePageModel::ageIndex() const
{
    const QList<StorageAge>& ages = storageAges();
    for (qsizetype i = 0; i < ages.size(); ++i) {
        if (ages.at(i).days == m_days)
            return int(i);
    }
    // setDays takes any number, so the age may have no place in the list. setAgeIndex ignores the
    // -1 if it is handed back.
    return -1;
}

void StoragePageModel::setAgeIndex(int index)
{
    if (index >= 0 && index < storageAges().size())
        setDays(storageAges().at(index).days);
}

QStringList StoragePageModel::ageNames() const
{
    QStringList names;
    for (const StorageAge& age : storageAges())
        names.append(age.name);
    return names;
}

QVariant StoragePageModel::breakdown() const
{
    if (!m_storage || !m_storage->breakdown)
        return {};
    return QVariant::fromValue(*m_storage->breakdown);
}

QVariantList StoragePageModel::chats() const
{
    QVariantList out;
    if (!m_storage)
        return out;
    // Names are looked up on each read and not stored with the measurement, so a renamed agent
    // needs only a redraw.
    const QList<Agent> agents = store() ? store()->agents() : QList<Agent>();
    for (const StorageChat& chat : m_storage->chats) {
        if (chat.messages <= 0 && chat.files <= 0)
            continue;
        // Stays for a chat whose id matches no agent in the store's list, or when there is no
        // store.
        QString name = QStringLiteral("An agent");
        for (const Agent& agent : agents) {
            if (agent.id == chat.agentId) {
                name = agent.name;
                break;
            }
        }
        out.append(QVariantMap{
            {QStringLiteral("agentId"), chat.agentId},
            {QStringLiteral("name"), name},
            {QStringLiteral("text"), chatStorageText(chat.messages, chat.files, chat.bytes)},
        });
    }
    return out;
}

QString StoragePageModel::chatsText() const
{
    // Asks chats() and not m_storage->chats, so a measurement whose chats hold neither messages
    // nor files also reads as having none.
    if (m_storage)
        return chats().isEmpty() ? QStringLiteral("No chats yet.") : QString();
    return error().isEmpty() ? measuringText : QString();
}

bool StoragePageModel::enabled() const
{
    return store() && store()->server()->workspace().has_value();
}

QString StoragePageModel::removeText() const
{
    // current() is true only when m_storage holds a value, which the dereference below relies on.
    if (!current())
        return measuringText;
    return QStringLiteral("Remove ") + countedNoun(removableCount(), QStringLiteral("file")) + QStringLiteral(", ")
        + byteCountText(m_storage->removable.bytes);
}

QString StoragePageModel::nothingOldText() const
{
    if (!current() || removableCount() > 0)
        return {};
    return QStringLiteral("No file in a chat is older than ") + ageName(m_days) + u'.';
}

QString StoragePageModel::confirmTitle() const
{
    return current() ? QStringLiteral("Remove ") + countedNoun(removableCount(), QStringLiteral("file")) + u'?'
                     : measuringText;
}

QString StoragePageModel::confirmAction() const
{
    return current() ? QStringLiteral("Delete ") + countedNoun(removableCount(), QStringLiteral("file"))
            + QStringLiteral(" for good")
                     : measuringText;
}

Connections StoragePageModel::followStore(OstrelStore& store)
{
    // Agents supply the names in chats() and the workspace decides enabled(), so these two only
    // redraw. Another address makes the numbers themselves out of date, so it measures.
    Connections made = redrawOn(store, &OstrelStore::agentsChanged, &StoreServer::workspaceChanged);
    made.append(connect(&store, &OstrelStore::serverURLChanged, this, &StoragePageModel::measure));
    return made;
}

void StoragePageModel::measure()
{
    // Counted before the store is checked, so that an answer still out becomes stale even when
    // there is no store to ask again.
    const int generation = ++m_measures;
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    runMeasure(QPointer(this), store()->serverData()->loadStorage(m_days), generation, m_days);
}

// Static, with a QPointer in place of `this`, because the page can be destroyed while the read is
// suspended; self has to be tested after the co_await before it is used. The arguments are taken
// by value so that they live as long as the coroutine.
QCoro::Task<> StoragePageModel::runMeasure(QPointer<StoragePageModel> self, ApiTask<StorageInfo> read,
                                           int generation, int days)
{
    auto answer = co_await std::move(read);
    // A newer measurement (another age or address) replaced this one.
    if (!self || self->m_measures != generation)
        co_return;
    if (answer) {
        self->m_storage = std::move(answer).value();
        self->m_measuredDays = days;
        self->work().setError({});
    } else {
        // m_storage and m_measuredDays are left alone, so the previous numbers stay beside the
        // error.
        self->work().setError(answer.error().message);
    }
    emit self->changed();
}

void StoragePageModel::askToRemove()
{
    if (!removeEnabled())
        return;
    m_confirming = true;
    m_done.clear();
    emit changed();
}

void StoragePageModel::dismissRemove()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit changed();
}

void StoragePageModel::confirmRemove()
{
    // Read first, because dismissRemove clears the flag. A second confirm in a row then finds it
    // false and removes nothing.
    const bool asked = m_confirming;
    dismissRemove();
    // Only files counted for the age chosen now are removed.
    if (!asked || !removeEnabled())
        return;
    prune(m_days);
}

void StoragePageModel::prune(int asked)
{
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    // The age is captured by value, since m_days may change while the request runs.
    work().run(store()->serverData()->pruneStorage(asked), [this, asked](PruneResult result) {
        if (m_days == asked) {
            m_storage = result.storage;
            m_measuredDays = asked;
            // The removal settles any measurement of this age still out.
            ++m_measures;
        } else {
            // Its numbers are for an age no longer chosen: the files it
            // removed count for this one too, so measure again.
            measure();
        }
        // Written for either age: the files are gone even if the user has chosen another one
        // since.
        m_done = QStringLiteral("Removed ") + countedNoun(result.removed.count, QStringLiteral("file"))
            + QStringLiteral(", ") + byteCountText(result.removed.bytes) + u'.';
        emit changed();
    });
}

} // namespace ostrel
