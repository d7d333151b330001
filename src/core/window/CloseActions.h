#pragma once
// CloseActions: the close actions of the sheets the views show, which run
// before the app quits (ClosesBeforeQuitting registers them). One for the app,
// owned by its services, which outlive every view; main thread only.

#include <functional>

#include <QHash>
#include <QUuid>

namespace ostrel {

class CloseActions {
public:
    // Keeps `close` until `remove` is called with the answer.
    QUuid add(std::function<void()> close);
    void remove(const QUuid& id);
    int count() const { return int(m_actions.size()); }
    // Runs every action kept; an action may add or remove others.
    void runAll() const;

private:
    QHash<QUuid, std::function<void()>> m_actions;
};

} // namespace ostrel
