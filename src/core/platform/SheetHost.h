#pragma once
// SheetHost: the app's windows and the sheets they carry, as the closing of
// sheets before quitting sees them. A sheet is a window-like thing attached
// to a window or to another sheet; a window that is itself a sheet has a
// sheet parent and is reached through it.
//
// Handles are plain QObject pointers that stay valid for one call sequence on
// the main thread. The views' implementation looks at the Qt Quick windows;
// tests use a fake.

#include <QList>

class QObject;

namespace ostrel {

class SheetHost {
public:
    virtual ~SheetHost() = default;

    // The application's windows, in the platform's order.
    virtual QList<QObject*> windows() const = 0;
    // The sheet attached to a window or sheet; null when none is.
    virtual QObject* attachedSheet(QObject* window) const = 0;
    virtual bool hasSheetParent(QObject* window) const = 0;
    // Ends `sheet`, which is attached to `window`.
    virtual void endSheet(QObject* window, QObject* sheet) = 0;
};

} // namespace ostrel
