#include "workspace/WorkspaceWebViews.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>

#include "UiTypes.h"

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
    const std::unique_ptr<QQmlComponent> component = uiComponent(*engine, QLatin1StringView("WorkspaceWebView"));
    // The view's page adopts itself into the canvas as the view completes.
    QObject* view = component->createWithInitialProperties({{QStringLiteral("canvas"), QVariant::fromValue(canvas)}},
                                                           engine->rootContext());
    if (view && canvas->webView() != view) {
        delete view;
        return nullptr;
    }
    return view;
}

} // namespace ostrel
