/*
 * Turns each read, write or removal of a secret into one keychain job, waits for it in a coroutine
 * and maps the job's error to a result. A missing entry is kept apart from a failure, and every
 * other error becomes the same sentence.
 */
#include "platform/linux/SecretServiceStore.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace ostrel {

namespace {

SecretStoreError unavailable()
{
    return SecretStoreError{QStringLiteral("No secret store answered on this computer.")};
}

// Starts the job and waits for it; the job deletes itself afterwards.
QCoro::Task<QKeychain::Job*> run(QKeychain::Job* job)
{
    job->setInsecureFallback(false);
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Deletion is only scheduled and happens once control is back in the event loop. Callers may
    // therefore still read the job right after awaiting this, but not after a further suspension.
    job->deleteLater();
    co_return job;
}

} // namespace

SecretServiceStore::SecretServiceStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<SecretResult<std::optional<QByteArray>>> SecretServiceStore::readSecret(QString name)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    co_await run(job);
    // No such entry is a successful read without a value, distinct from a stored secret that is
    // empty.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::optional<QByteArray>{};
    if (job->error() != QKeychain::NoError)
        co_return unavailable();
    co_return std::optional<QByteArray>(job->binaryData());
}

QCoro::Task<SecretResult<SecretDone>> SecretServiceStore::writeSecret(QString name, QByteArray value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(name);
    job->setBinaryData(value);
    co_await run(job);
    if (job->error() != QKeychain::NoError)
        co_return unavailable();
    co_return SecretDone{};
}

QCoro::Task<SecretResult<SecretDone>> SecretServiceStore::removeSecret(QString name)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    co_await run(job);
    // Removing what is not there counts as done, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return unavailable();
    co_return SecretDone{};
}

} // namespace ostrel
