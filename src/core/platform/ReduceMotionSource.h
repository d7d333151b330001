#pragma once
// ReduceMotionSource: whether the desktop asks for less motion. The app reads
// the desktop's settings; tests drive a fake. Lives on the main thread and
// reports there.

#include <QObject>

namespace ostrel {

class ReduceMotionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts reading. The first answer, and each later change, arrives through
    // `reduceMotionRead`; a source that cannot tell reports false. May report
    // at once.
    virtual void start() = 0;

signals:
    void reduceMotionRead(bool reduce);
};

} // namespace ostrel
