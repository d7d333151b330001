#pragma once
// Helpers shared by the broker's tests: the programs they run and the fake
// server's log.

#include <memory>
#include <optional>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <sys/wait.h>

namespace ostrel::test {

// Generous: the sanitizer build starts processes slowly.
inline constexpr int brokerWaitMs = 20000;

inline QString brokerProgram() { return QStringLiteral(OSTREL_BROKER); }
inline QString fakeServerProgram() { return QStringLiteral(FAKE_SERVER); }
inline QString testClientProgram() { return QStringLiteral(TEST_CLIENT); }

// Every event the fake server logged, in order.
inline QList<QJsonObject> fakeServerLog(const QString& path)
{
    QList<QJsonObject> events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            events << QJsonDocument::fromJson(line).object();
    }
    return events;
}

// The admin requests the fake server received, in order.
inline QList<QJsonObject> fakeServerRequests(const QString& path)
{
    QList<QJsonObject> requests;
    for (const QJsonObject& event : fakeServerLog(path)) {
        if (event.value(QStringLiteral("event")) == QStringLiteral("request"))
            requests << event.value(QStringLiteral("request")).toObject();
    }
    return requests;
}

// The fake server's start event, when it has started.
inline std::optional<QJsonObject> fakeServerStart(const QString& path)
{
    for (const QJsonObject& event : fakeServerLog(path)) {
        if (event.value(QStringLiteral("event")) == QStringLiteral("start"))
            return event;
    }
    return std::nullopt;
}

// Whether the process `pid` is gone for good within the wait. One that came
// back to this process (a subreaper) is reaped on the way; one whose parent
// reaped it simply no longer exists.
inline bool processGone(pid_t pid)
{
    return QTest::qWaitFor(
        [pid] {
            ::waitpid(pid, nullptr, WNOHANG);
            return ::kill(pid, 0) != 0 && errno == ESRCH;
        },
        brokerWaitMs);
}

// A value filled in by a callback that may outlive the test function.
template <class T>
using Slot = std::shared_ptr<std::optional<T>>;

template <class T>
Slot<T> makeSlot()
{
    return std::make_shared<std::optional<T>>();
}

} // namespace ostrel::test
