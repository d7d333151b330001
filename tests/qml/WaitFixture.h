#pragma once
// Waits of the view tests for what they are waiting for, not for a time.
// Qt Quick Test's waitForRendering() waits for whatever frame comes next:
// when nothing on screen changed none comes, and it sits out its whole
// time-out; and it polls in 10 ms sleeps, so even a frame that is due costs
// it two of them. forFrame() asks the window for a frame and returns as soon
// as that frame is out.

#include <QObject>

class QQuickItem;

class WaitFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Has the window of `item` draw a frame and waits until it is out, so
    // what the item shows now has been drawn; the event loop turns
    // meanwhile. False when `item` is in no window or no frame came within
    // `timeout` milliseconds.
    Q_INVOKABLE bool forFrame(QQuickItem* item, int timeout = 5000);
    // Turns the event loop until `object` is deleted (an item a loader let
    // go is deleted later, and what it owns goes with it); false when it
    // still exists after `timeout` milliseconds.
    Q_INVOKABLE bool forDeletion(QObject* object, int timeout = 5000);
};
