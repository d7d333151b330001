#pragma once
// Prepares a QML engine for the Ostrel.Ui views: the import path of the
// embedded modules, the symbol icons, network access through the launch's
// gate, and the app's services for its views. The app and the view tests
// call it once per engine before loading anything; the services outlive the
// engine.

class QQmlEngine;

namespace ostrel {

class AppServices;
class ViewServices;

ViewServices* setUpViews(QQmlEngine& engine, const AppServices& services);

} // namespace ostrel
