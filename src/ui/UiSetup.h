#pragma once
// Prepares a QML engine for the Ostrel.Ui views: the import path of the
// embedded modules, the symbol icons, and network access through the launch's
// gate. The app and the view tests call it once per engine before loading
// anything.

class QQmlEngine;

namespace ostrel {

void setUpViews(QQmlEngine& engine);

} // namespace ostrel
