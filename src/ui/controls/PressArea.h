#pragma once
// What makes an item a push button, in one C++ item: the pointer over it
// (`hovered`), pressed by the pointer or by Space (`down`), and a click when
// released over it, when Space is let go or when Return is pressed (`clicked`); Tab reaches it while
// it is drawn at all (an opacity above 0), a press takes the focus, and
// `visualFocus` says the focus came from the keyboard, as a Controls button's
// does; its `help` shows as HelpArea's does. A list's rows
// repeat their small buttons many times; made of pointer handlers, key
// handlers and a tooltip in QML, each costs several objects and script
// functions to make. Main thread.

#include <QtQml/qqmlregistration.h>

#include "controls/HelpArea.h"

namespace ostrel {

class PressArea : public HelpArea {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool down READ down NOTIFY downChanged)
    Q_PROPERTY(bool visualFocus READ visualFocus NOTIFY visualFocusChanged)

public:
    explicit PressArea(QQuickItem* parent = nullptr);

    bool down() const { return m_pressed || m_keyDown; }
    bool visualFocus() const { return m_visualFocus; }

signals:
    void downChanged();
    void visualFocusChanged();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void setPressed(bool pressed);
    void setKeyDown(bool down);
    void setDownBy(bool& holder, bool holds);
    void setVisualFocus(bool visualFocus);

    bool m_pressed = false;
    bool m_keyDown = false;
    bool m_visualFocus = false;
};

} // namespace ostrel
