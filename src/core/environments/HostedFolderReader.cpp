/*
 * Asks for the Workspace folder and keeps the answer together with the moment it was asked for. A
 * refresh captures the moment, waits for the lookup and stores the result only if the moment is
 * unchanged; reading the answer compares the moment again and checks the folder against its
 * address. Opening the folder goes through both, with a fresh lookup in between. A wait may
 * outlive the reader, so its coroutines hold a guarded pointer and test it before touching members
 * again.
 */
#include "environments/HostedFolderReader.h"

#include <QPointer>

#include "platform/BrokerLink.h"

namespace ostrel {

namespace {

QCoro::Task<std::optional<HostedFolder>> askWorkspaceLocation(BrokerLink* link)
{
    QJsonObject request{{QStringLiteral("method"), QStringLiteral("admin")},
                        {QStringLiteral("op"), QStringLiteral("workspace.location")}};
    auto reply = co_await link->call(std::move(request));
    if (!reply)
        co_return std::nullopt;
    auto folder = json::read<HostedFolder>(*reply);
    if (!folder)
        co_return std::nullopt;
    co_return std::move(folder).value();
}

} // namespace

HostedFolderReader::HostedFolderReader(Ask ask, Show show, QObject* parent)
    : QObject(parent), m_ask(std::move(ask)), m_show(std::move(show))
{
}

QString HostedFolderReader::unsureText()
{
    return QStringLiteral("Ostrel is not sure where the Workspace is now. Nothing was opened.");
}

EnvironmentMoment HostedFolderReader::captureMoment() const
{
    return m_moments ? m_moments() : EnvironmentMoment{};
}

void HostedFolderReader::setAnswer(std::optional<Answer> answer)
{
    if (m_answer == answer)
        return;
    m_answer = std::move(answer);
    emit answerChanged();
}

std::optional<HostedFolder> HostedFolderReader::currentAnswer(const EnvironmentMoment& moment) const
{
    if (!moment.ready || !moment.visit || !m_answer)
        return std::nullopt;
    // An answer from an earlier moment may still be stored; this comparison hides it without
    // clearing it.
    if (m_answer->context != moment || !m_answer->folder.matches(moment.url))
        return std::nullopt;
    return m_answer->folder;
}

void HostedFolderReader::forgetAnswer()
{
    setAnswer(std::nullopt);
}

bool HostedFolderReader::hasAnswerFor(const EnvironmentMoment& moment) const
{
    return currentAnswer(moment).has_value();
}

void HostedFolderReader::refresh()
{
    refreshNow();
}

QCoro::Task<std::optional<HostedFolder>> HostedFolderReader::refreshNow()
{
    QPointer<HostedFolderReader> self(this);
    const EnvironmentMoment before = captureMoment();
    if (!before.ready || !before.visit || !HostedFolder::isLoopback(before.url) || !m_ask) {
        setAnswer(std::nullopt);
        co_return std::nullopt;
    }
    Ask ask = m_ask; // the reader may go while the lookup runs
    std::optional<HostedFolder> folder = co_await ask();
    if (!self)
        co_return std::nullopt;
    if (self->captureMoment() != before)
        co_return std::nullopt; // it belongs to a connection or visit that is gone
    // A failed lookup clears the answer, but a folder that does not match the address is stored
    // all the same; currentAnswer then holds it back from the caller.
    self->setAnswer(folder ? std::optional<Answer>(Answer{before, *folder}) : std::nullopt);
    co_return self->currentAnswer(before);
}

QCoro::Task<std::optional<QString>> HostedFolderReader::reveal(HostedFolder folder, EnvironmentMoment moment)
{
    QPointer<HostedFolderReader> self(this);
    // Refuses before asking when the caller's folder is already out of date, which spares a
    // lookup.
    if (captureMoment() != moment || currentAnswer(moment) != folder)
        co_return unsureText();
    const std::optional<HostedFolder> fresh = co_await refreshNow();
    if (!self)
        co_return unsureText();
    // The lookup takes time, so the checks are repeated: if it now names "/b" where the user was
    // shown "/a", nothing opens.
    if (fresh != folder || self->captureMoment() != moment || self->currentAnswer(moment) != folder)
        co_return unsureText();
    if (self->m_show)
        self->m_show(QUrl::fromLocalFile(fresh->folder));
    co_return std::nullopt;
}

HostedFolderReader::Ask HostedFolderReader::askThroughBroker(BrokerLink& broker)
{
    // The lambda only forwards: a coroutine must not live on a lambda's captures.
    return [link = &broker] { return askWorkspaceLocation(link); };
}

} // namespace ostrel
