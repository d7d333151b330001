#pragma once
// What assistive technology sees of a view's items: the actions an item
// offers and doing one of them, and what of a view a screen reader cannot
// name, through the same accessibility interfaces a screen reader talks to.

#include <QObject>
#include <QStringList>

class QQuickItem;

class AccessFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The names of the actions `item` offers ("Press", "SetFocus", ...).
    Q_INVOKABLE QStringList actions(QQuickItem* item) const;
    // Does the press action as a screen reader does; false when `item`
    // offers none.
    Q_INVOKABLE bool press(QQuickItem* item) const;
    // Turns the accessibility interfaces on, as a running screen reader
    // does, and tells whether they are: only a platform with a bridge to a
    // screen reader has them (not the offscreen one; on a desktop bus the
    // bridge comes up a moment after the application). Controls fill in
    // their roles and names only while they are on.
    Q_INVOKABLE bool active() const;
    // What a screen reader cannot name under `root`, one line each: a
    // visible text whose words are neither its own name in the tree nor in
    // the name or description of the element it lies in, and a control
    // (a button, a field, anything Tab reaches) the tree lacks or has no
    // name for. Found by walking the window's accessibility interfaces.
    Q_INVOKABLE QStringList unnamed(QQuickItem* root) const;
};
