// Runs every tst_*.qml here with the app's modules and image providers.

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "UiSetup.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) { ostrel::setUpViews(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)

#include "tst_views.moc"
