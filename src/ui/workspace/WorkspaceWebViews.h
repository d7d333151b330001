#pragma once
// WorkspaceWebViews: makes a canvas's web view the first time a host view
// asks for it, in the engine's root context, so that it outlives the host
// view that asked. The QML singleton `WorkspaceWebViews`.
//
// Made by the QML engine; main thread only.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "workspace/WorkspaceCanvas.h"

namespace ostrel {

class WorkspaceWebViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The canvas's web view, made now in the engine of `host` when it has
    // none; none when it cannot be made or the web engine can't start.
    Q_INVOKABLE QObject* webViewFor(ostrel::WorkspaceCanvas* canvas, QObject* host);
};

} // namespace ostrel
