#pragma once
// Makes QML types of the Ostrel.Ui module from C++ by their registered type
// name, never by the path of their file. Qt 6.4 has no
// QQmlComponent::loadFromModule; a one-line document that imports the
// module and names the type stands in for it, compiled when first asked for,
// so a type whose imports are costly (the web engine's) loads only then.
//
// Main thread only.

#include <memory>

#include <QLatin1StringView>

class QQmlComponent;
class QQmlEngine;

namespace ostrel {

// The component of the Ostrel.Ui type `type` in `engine`; check isReady().
std::unique_ptr<QQmlComponent> uiComponent(QQmlEngine& engine, QLatin1StringView type);

} // namespace ostrel
