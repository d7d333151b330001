#include "UiSetup.h"

#include <QQmlEngine>

#include "api/NetworkAccess.h"
#include "composer/PendingPictures.h"
#include "controls/SymbolIcons.h"

namespace ostrel {

void setUpViews(QQmlEngine& engine)
{
    // Whatever the views load over the network goes through the launch's gate.
    static NetworkAccessFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolIcons);
    engine.addImageProvider(QStringLiteral("pending"), new PendingPictures);
}

} // namespace ostrel
