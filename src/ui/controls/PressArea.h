#pragma once
// What makes an item a push button, in one C++ item: the pointer over it
// (`hovered`), pressed by the pointer or by Space (`down`), and a click when
// released over it or when Space is let go (`clicked`); Tab reaches it and a
// press takes the focus; its `help` shows as HelpArea's does. A list's rows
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

public:
    explicit PressArea(QQuickItem* parent = nullptr);

    bool down() const { return m_pressed || m_keyDown; }

signals:
    void downChanged();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void setPressed(bool pressed);
    void setKeyDown(bool down);
    void setDownBy(bool& holder, bool holds);

    bool m_pressed = false;
    bool m_keyDown = false;
};

} // namespace ostrel
