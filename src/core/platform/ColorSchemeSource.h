#pragma once
// ColorSchemeSource: where the desktop's light or dark preference comes from.
// The app reads the desktop portal's setting; tests drive a fake. Lives on the
// main thread and reports there.

#include <QObject>

namespace ostrel {

enum class ColorScheme { light, dark };

class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts reading. The first answer, and each later change, arrives through
    // `schemeRead`; a source that cannot tell reports light. May report at once.
    virtual void start() = 0;

signals:
    void schemeRead(ostrel::ColorScheme scheme);
};

} // namespace ostrel
