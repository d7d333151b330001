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
        QJSEngine::setObjectOwnership(services, QJSEngine::CppOwnership);
        return services;
    }
    return new ViewServices(Parts{}, nullptr);
}

ViewServices* ViewServices::of(const QQmlEngine* engine)
{
    return engine ? engine->findChild<ViewServices*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ViewServices* ViewServices::of(const QObject* object)
{
    for (const QObject* at = object; at; at = at->parent()) {
        if (auto* services = qobject_cast<ViewServices*>(const_cast<QObject*>(at)))
            return services;
        if (const auto* engine = qobject_cast<const QQmlEngine*>(at))
            return of(engine);
        if (const QQmlEngine* engine = qmlEngine(at))
            return of(engine);
    }
    return nullptr;
}

Scheduler* ViewServices::schedulerOf(const QObject* object)
{
    ViewServices* services = of(object);
    return services ? services->m_parts.scheduler : nullptr;
}

} // namespace ostrel
