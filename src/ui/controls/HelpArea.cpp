/*
 * Tracks hovering and creates the tooltip on first need. Hover events and item changes go through
 * setHovered(), which together with setHelp() calls updateTip(), so the tip appears whether the
 * pointer or the text comes first. Once made, it is kept for later hovers.
 */
#include "HelpArea.h"

#include <QHoverEvent>
#include <QQmlComponent>
#include <QQmlEngine>

#include "UiTypes.h"

namespace ostrel {

HelpArea::HelpArea(QQuickItem* parent) : QQuickItem(parent)
{
    // Qt Quick items get no hover events unless they ask for them.
    setAcceptHoverEvents(true);
}

void HelpArea::setHelp(const QString& help)
{
    if (m_help == help)
        return;
    m_help = help;
    emit helpChanged();
    updateTip();
}

// The pointer over the area still reaches what lies under it.
void HelpArea::hoverEnterEvent(QHoverEvent* event)
{
    setHovered(true);
    event->ignore();
}

void HelpArea::hoverLeaveEvent(QHoverEvent* event)
{
    setHovered(false);
    event->ignore();
}

void HelpArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    // Hiding or disabling the area ends the hover here, without relying on a leave event.
    if ((change == ItemEnabledHasChanged || change == ItemVisibleHasChanged) && !value.boolValue)
        setHovered(false);
    QQuickItem::itemChange(change, value);
}

void HelpArea::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit hoveredChanged();
    updateTip();
}

void HelpArea::updateTip()
{
    // The tip follows `help` and `hovered` by its own bindings once made.
    if (m_tip || !m_hovered || m_help.isEmpty())
        return;
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    const std::unique_ptr<QQmlComponent> component = uiComponent(*engine, QLatin1StringView("HelpTip"));
    // Creation is split in two so that `area` is set before the tip's bindings are first
    // evaluated. A failure leaves m_tip null, and the next change of hover or text tries again.
    QObject* tip = component->beginCreate(qmlContext(this));
    if (!tip)
        return;
    component->setInitialProperties(tip, {{QStringLiteral("area"), QVariant::fromValue(this)}});
    // The QObject parent owns the tip and deletes it with the area; the item parent below places
    // it in the scene.
    tip->setParent(this);
    if (auto* item = qobject_cast<QQuickItem*>(tip))
        item->setParentItem(this);
    component->completeCreate();
    m_tip = tip;
}

} // namespace ostrel
