#include "workspace/WorkspaceWebViews.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>

namespace ostrel {

QObject* WorkspaceWebViews::webViewFor(WorkspaceCanvas* canvas, QObject* host)
{
    // Without the web engine no view is made: making one starts the engine.
    if (!canvas || canvas->webEngineRefused())
        return nullptr;
    if (canvas->webView())
        return canvas->webView();
    QQmlEngine* engine = host ? qmlEngine(host) : nullptr;
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/workspace/WorkspaceWebView.qml")));
    QObject* view = component.createWithInitialProperties({{QStringLiteral("canvas"), QVariant::fromValue(canvas)}},
                                                          engine->rootContext());
    if (!view)
        return nullptr;
    canvas->adopt(view);
    return view;
}

} // namespace ostrel
