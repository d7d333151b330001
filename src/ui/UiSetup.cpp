#include "UiSetup.h"

#include <QQmlEngine>

#include "composer/PendingPictures.h"
#include "controls/SymbolIcons.h"
#include "shell/AppServices.h"

namespace ostrel {

ViewServices* setUpViews(QQmlEngine& engine, const AppServices& services)
{
    // Whatever the views load over the network goes through the launch's gate.
    engine.setNetworkAccessManagerFactory(&services.networkAccessFactory());
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolIcons);
    engine.addImageProvider(QStringLiteral("pending"), new PendingPictures(services.pendingThumbnails()));
    return services.serve(engine);
}

} // namespace ostrel
