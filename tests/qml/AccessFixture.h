#pragma once
// What assistive technology sees of a view's items: the actions an item
// offers and doing one of them, through the same accessibility interface a
// screen reader talks to.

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
};
