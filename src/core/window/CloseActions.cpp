#include "window/CloseActions.h"

#include <QList>

namespace ostrel {

QUuid CloseActions::add(std::function<void()> close)
{
    const QUuid id = QUuid::createUuid();
    m_actions.insert(id, std::move(close));
    return id;
}

void CloseActions::remove(const QUuid& id)
{
    m_actions.remove(id);
}

void CloseActions::runAll() const
{
    // Run a copy: an action may open or close other registrations.
    const QList<std::function<void()>> actions = m_actions.values();
    for (const auto& action : actions)
        action();
}

} // namespace ostrel
