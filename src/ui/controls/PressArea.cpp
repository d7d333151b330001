#include "PressArea.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ostrel {

PressArea::PressArea(QQuickItem* parent) : HelpArea(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
}

void PressArea::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    setPressed(true);
    forceActiveFocus(Qt::MouseFocusReason);
}

// A press dragged off the button lets it go up; back over it, down again.
void PressArea::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    setPressed(contains(event->position()));
}

// A click counts when released over the button.
void PressArea::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool click = m_pressed && contains(event->position());
    setPressed(false);
    if (click)
        emit clicked();
}

void PressArea::mouseUngrabEvent()
{
    setPressed(false);
}

void PressArea::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setKeyDown(true);
        event->accept();
        return;
    }
    // Return presses it at once, as this desktop's buttons do.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        emit clicked();
        return;
    }
    event->ignore();
}

void PressArea::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_keyDown) {
        setKeyDown(false);
        event->accept();
        emit clicked();
        return;
    }
    event->ignore();
}

void PressArea::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    setVisualFocus(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                   || reason == Qt::ShortcutFocusReason);
    HelpArea::focusInEvent(event);
}

void PressArea::focusOutEvent(QFocusEvent* event)
{
    setKeyDown(false);
    setVisualFocus(false);
    if (opacity() <= 0)
        setActiveFocusOnTab(false);
    HelpArea::focusOutEvent(event);
}

// Disabled or hidden, a button is neither under the pointer nor down; not
// drawn, it is no Tab stop.
void PressArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    if ((change == ItemEnabledHasChanged || change == ItemVisibleHasChanged) && !value.boolValue) {
        setPressed(false);
        setKeyDown(false);
    }
    // Qt keeps the stop of the item in focus; it goes when the focus does.
    if (change == ItemOpacityHasChanged && (value.realValue > 0 || !hasActiveFocus()))
        setActiveFocusOnTab(value.realValue > 0);
    HelpArea::itemChange(change, value);
}

void PressArea::setVisualFocus(bool visualFocus)
{
    if (m_visualFocus == visualFocus)
        return;
    m_visualFocus = visualFocus;
    emit visualFocusChanged();
}

void PressArea::setPressed(bool pressed)
{
    setDownBy(m_pressed, pressed);
}

void PressArea::setKeyDown(bool keyDown)
{
    setDownBy(m_keyDown, keyDown);
}

// The button is down while the pointer or Space holds it: `downChanged`
// only when that sum changes.
void PressArea::setDownBy(bool& holder, bool holds)
{
    if (holder == holds)
        return;
    const bool wasDown = down();
    holder = holds;
    if (down() != wasDown)
        emit downChanged();
}

} // namespace ostrel
