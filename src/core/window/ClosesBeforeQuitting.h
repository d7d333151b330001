#pragma once
// ClosesBeforeQuitting: closes every sheet of every window before the app
// quits. Views that present a sheet put a `ClosesBeforeQuitting { close: … }`
// beside it, handed the engine's services (`services: Services`); while it
// exists its close action is kept in the CloseActions of those services.
// `closeSheets` runs every kept action and then ends what the windows still
// carry, innermost first; `waitForSheetsToClose`
// repeats that every 50 ms until no window has a sheet or the time-out
// passes, then runs its action once.
//
// Main thread only. The close action kept is the one the element held when
// it was completed.

#include <chrono>
#include <functional>

#include <QJSValue>
#include <QObject>
#include <QQmlParserStatus>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include "settings/ViewServices.h"

namespace ostrel {

class CloseActions;
class Scheduler;
class SheetHost;

class ClosesBeforeQuitting : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QJSValue close READ close WRITE setClose NOTIFY closeChanged)
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)

public:
    static constexpr std::chrono::milliseconds step{50};
    static constexpr std::chrono::seconds quitTimeout{2};

    explicit ClosesBeforeQuitting(QObject* parent = nullptr);
    ~ClosesBeforeQuitting() override;

    QJSValue close() const { return m_close; }
    void setClose(const QJSValue& close);
    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }

    void classBegin() override {}
    void componentComplete() override;

    // The close action of a presentation driven by a flag: clears the flag
    // when it is set, and writes nothing when it is not.
    static std::function<void()> closeFlag(std::function<bool()> read, std::function<void(bool)> write);

    static void closeSheets(const CloseActions& actions, SheetHost& host);
    static void endAttachedSheets(SheetHost& host, QObject* window);
    static bool anyWindowHasSheet(const SheetHost& host);
    // `context` going away drops the wait without running `then`; `actions`,
    // `host` and `scheduler` must outlive the wait.
    static void waitForSheetsToClose(const CloseActions& actions, SheetHost& host, Scheduler& scheduler,
                                     std::chrono::milliseconds timeout, QObject* context, std::function<void()> then);

signals:
    void closeChanged();

private:
    QJSValue m_close;
    ViewServices* m_services = nullptr;
    CloseActions* m_actions = nullptr;
    QUuid m_id;
};

} // namespace ostrel
