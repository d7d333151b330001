/*
 * Looks up an engine's services among its direct children, and makes an empty set when there is
 * none.
 */
#include "settings/ViewServices.h"

#include <QQmlEngine>

namespace ostrel {

ViewServices::ViewServices(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
}

ViewServices* ViewServices::create(QQmlEngine* engine, QJSEngine*)
{
    if (ViewServices* services = of(engine)) {
        // The engine deletes this object as its parent, so QML must not claim it as well.
        QJSEngine::setObjectOwnership(services, QJSEngine::CppOwnership);
        return services;
    }
    return new ViewServices(Parts{}, nullptr);
}

ViewServices* ViewServices::of(const QQmlEngine* engine)
{
    return engine ? engine->findChild<ViewServices*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace ostrel
