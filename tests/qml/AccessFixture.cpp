#include "AccessFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>

namespace {

QAccessibleActionInterface* actionsOf(QQuickItem* item)
{
    // As when a screen reader runs: controls fill in their roles only then.
    if (!QAccessible::isActive())
        QAccessible::setActive(true);
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->actionInterface() : nullptr;
}

} // namespace

QStringList AccessFixture::actions(QQuickItem* item) const
{
    QAccessibleActionInterface* iface = actionsOf(item);
    return iface ? iface->actionNames() : QStringList();
}

bool AccessFixture::press(QQuickItem* item) const
{
    QAccessibleActionInterface* iface = actionsOf(item);
    if (!iface || !iface->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    iface->doAction(QAccessibleActionInterface::pressAction());
    return true;
}
