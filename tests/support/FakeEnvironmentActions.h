#pragma once
// Environment actions for screen tests: records each call and can hold it
// open until the test releases it.

#include <optional>

#include <QObject>
#include <QStringList>
#include <qcoro/qcorosignal.h>

#include "environments/EnvironmentActions.h"

namespace ostrel::test {

class FakeEnvironmentActions : public QObject, public EnvironmentActions {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<std::optional<QString>> runOnThisComputer() override
    {
        calls.append(QStringLiteral("run"));
        co_await gate();
        std::optional<QString> result = failure; // a copy: the fake may fail again
        co_return result;
    }

    QCoro::Task<std::optional<QString>> add(QString address) override
    {
        calls.append(QStringLiteral("add:") + address);
        co_await gate();
        std::optional<QString> result = failure; // a copy: the fake may fail again
        co_return result;
    }

    QCoro::Task<bool> adoptRunningServer() override
    {
        calls.append(QStringLiteral("adopt"));
        co_await gate();
        co_return serverRunning;
    }

    // Lets every held call go on.
    void release() { emit released(); }

    QStringList calls;
    bool hold = false;                // calls wait for release()
    int held = 0;                     // calls waiting now
    std::optional<QString> failure;   // what run and add fail with
    bool serverRunning = false;       // what adoptRunningServer answers

signals:
    void released();

private:
    QCoro::Task<> gate()
    {
        if (hold) {
            ++held;
            co_await qCoro(this, &FakeEnvironmentActions::released);
            --held;
        }
    }
};

} // namespace ostrel::test
