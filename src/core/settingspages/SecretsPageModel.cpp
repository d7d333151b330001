/*
 * Shows the server's list of secrets and runs the form that adds one and the question that removes
 * one. The first read goes through load() and runLoad(); adding and removing go through perform(),
 * which calls reload() on success so that the list again comes from the server. m_loads numbers
 * the reads, so an answer overtaken by a later one is dropped. An unset m_secrets means nothing
 * has been read yet, while an empty list means there is nothing to show.
 */
#include "settingspages/SecretsPageModel.h"

#include <QDateTime>
#include <QVariantMap>

#include "store/ServerDataOperations.h"
#include "store/StoreServer.h"

namespace ostrel {

SecretsPageModel::SecretsPageModel(QObject* parent) : StorePageModel(parent) {}

SecretsPageModel::~SecretsPageModel()
{
    wipeValue();
}

bool SecretsPageModel::showsNameHint(const QString& name)
{
    // An empty field gets no hint, so the form does not open with a complaint.
    return !name.isEmpty() && !SecretInfo::isValidName(name);
}

bool SecretsPageModel::enabled() const
{
    return store() && store()->server()->workspace().has_value();
}

QVariantList SecretsPageModel::rows() const
{
    QVariantList out;
    if (!m_secrets)
        return out;
    // Time and calendar are taken once, so all rows describe their origin against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const CalendarSettings calendar = CalendarSettings::current();
    for (const SecretInfo& secret : *m_secrets) {
        out.append(QVariantMap{
            {QStringLiteral("name"), secret.name},
            {QStringLiteral("origin"), secret.originText(now, calendar)},
            {QStringLiteral("description"), secret.description.value_or(QString())},
        });
    }
    return out;
}

void SecretsPageModel::setName(const QString& typed)
{
    const QString name = SecretInfo::normalizeName(typed);
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void SecretsPageModel::setValue(const QString& value)
{
    if (value == m_value)
        return;
    // The old text is overwritten before the new one takes its place; plain assignment would
    // release it with its characters intact.
    wipeValue();
    m_value = value;
    emit changed();
}

QString SecretsPageModel::removeTitle() const
{
    return m_removing ? QStringLiteral("Remove ") + *m_removing + u'?' : QString();
}

Connections SecretsPageModel::followStore(OstrelStore& store)
{
    Connections made = redrawOn(store, &StoreServer::workspaceChanged);
    // Another server, or the same at another address, is read afresh.
    made.append(connect(&store, &OstrelStore::serverURLChanged, this, &SecretsPageModel::load));
    return made;
}

void SecretsPageModel::load()
{
    // Each load takes the next number. If load 2 starts while load 1 is waiting, m_loads is 2 and
    // the answer numbered 1 is discarded.
    const int generation = ++m_loads;
    if (!store()) {
        // An empty list ends the loading state, but a list read earlier is left on show.
        if (!m_secrets)
            m_secrets.emplace();
        work().setError(OstrelError::notConnected().message);
        emit changed();
        return;
    }
    runLoad(QPointer(this), store()->serverData()->loadSecrets(), generation);
}

QCoro::Task<> SecretsPageModel::runLoad(QPointer<SecretsPageModel> self, ApiTask<QList<SecretInfo>> read,
                                        int generation)
{
    auto answer = co_await std::move(read);
    // The page must be checked before its counter is read, as it may have closed during the wait.
    if (!self || self->m_loads != generation)
        co_return;
    if (answer) {
        self->m_secrets = std::move(answer).value();
        self->work().setError({});
    } else {
        // What was shown stays; with nothing shown yet, an empty list.
        if (!self->m_secrets)
            self->m_secrets.emplace();
        self->work().setError(answer.error().message);
    }
    emit self->changed();
}

void SecretsPageModel::startAdding()
{
    m_adding = true;
    work().setError({});
    emit changed();
}

void SecretsPageModel::cancel()
{
    m_adding = false;
    m_name.clear();
    wipeValue();
    work().setError({});
    emit changed();
}

void SecretsPageModel::save()
{
    // The same conditions as saveEnabled(), repeated because the view can call this directly.
    if (busy() || m_name.isEmpty() || m_value.isEmpty())
        return;
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    perform(store()->serverData()->saveSecret(m_name, m_value), true);
}

void SecretsPageModel::askToRemove(const QString& name)
{
    // Asking about another name while a question is open moves the question to that name.
    if (m_removing == name)
        return;
    m_removing = name;
    emit changed();
}

void SecretsPageModel::dismissRemove()
{
    if (!m_removing)
        return;
    m_removing.reset();
    emit changed();
}

void SecretsPageModel::confirmRemove()
{
    // Copied first, because dismissRemove() clears the name that the deletion still needs.
    const std::optional<QString> name = m_removing;
    dismissRemove();
    if (!name || busy())
        return;
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    perform(store()->serverData()->deleteSecret(*name), false);
}

void SecretsPageModel::perform(ApiTask<Ignored> operation, bool saving)
{
    work().run(std::move(operation), [this, saving](Ignored) {
        // Only a successful add closes and clears the form; a removal leaves anything half typed
        // in it alone.
        if (saving) {
            m_adding = false;
            m_name.clear();
            wipeValue();
        }
        reload();
    });
}

void SecretsPageModel::reload()
{
    // Unlike load(), this leaves the list untouched when there is no store and only reports the
    // error.
    if (!store()) {
        work().setError(OstrelError::notConnected().message);
        return;
    }
    // A reload also settles any first load still out.
    ++m_loads;
    work().run(store()->serverData()->loadSecrets(), [this](QList<SecretInfo> secrets) {
        m_secrets = std::move(secrets);
        emit changed();
    });
}

void SecretsPageModel::wipeValue()
{
    // Overwritten where this copy is the only one, then dropped.
    if (!m_value.isEmpty() && !m_value.isDetached())
        m_value = QString();
    // By now the buffer is either held by this string alone or empty, so the fill reaches the real
    // characters and not a fresh copy.
    m_value.fill(QChar(u'\0'));
    m_value.clear();
}

} // namespace ostrel
