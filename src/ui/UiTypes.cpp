/*
 * Compiles a small in-memory QML document into a component the caller owns.
 */
#include "UiTypes.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace ostrel {

std::unique_ptr<QQmlComponent> uiComponent(QQmlEngine& engine, QLatin1StringView type)
{
    auto component = std::make_unique<QQmlComponent>(&engine);
    // The size is passed because a string view need not end in a NUL.
    const QByteArray document = QByteArrayLiteral("import Ostrel.Ui\n") + QByteArray(type.data(), type.size())
                                + QByteArrayLiteral(" {}\n");
    component->setData(document, QUrl());
    return component;
}

} // namespace ostrel
