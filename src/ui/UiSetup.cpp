#include "UiSetup.h"

#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>

#include "controls/SymbolIcons.h"
#include "shell/NetworkAccess.h"

namespace ostrel {

namespace {

// Whatever the views load over the network goes through the launch's gate.
class GatedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return NetworkAccess::make(parent); }
};

} // namespace

void setUpViews(QQmlEngine& engine)
{
    static GatedNetworkFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolIcons);
}

} // namespace ostrel
