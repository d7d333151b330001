// The baseline of bench_startup: a bare Qt WebEngine Quick web view filling a
// 1360 by 860 window, showing the page given as the only argument. It runs
// until it is ended: the page itself tells bench_startup when it is drawn.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

int main(int argc, char** argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("page"), QUrl(QString::fromLocal8Bit(argv[1]))}});
    engine.loadData(R"(
import QtQuick
import QtWebEngine
Window {
    property url page
    width: 1360
    height: 860
    visible: true
    WebEngineView {
        anchors.fill: parent
        url: page
    }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
