// ostrel-look, started by the app to draw one Workspace look: with the web
// engine's appearance set to the one the look asks for, it reads the order
// from its input, writes the picture to its output and ends (see
// workspace/LookProcess.h). It is a program of its own so that the app links
// no web engine.

#include <cstdio>

#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "platform/Scheduler.h"
#include "workspace/LookProcess.h"
#include "workspace/WorkspaceLookPage.h"

Q_IMPORT_QML_PLUGIN(Ostrel_CorePlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_UiPlugin)

namespace {

using namespace ostrel;

void answer(const QByteArray& bytes)
{
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly))
        out.write(bytes);
}

QCoro::Task<> drawAndQuit(LookPages& pages, LookDrawing drawing)
{
    const QSize size = drawing.job.size;
    const WorkspaceLooks::Picture picture
        = co_await pages.draw(std::move(drawing.job), std::move(drawing.over), std::make_shared<LookCancel>());
    if (!picture) {
        answer(picture.error().message.toUtf8());
        QCoreApplication::exit(lookprocess::failed);
        co_return;
    }
    const std::optional<QByteArray> png = lookPNGData(picture.value(), size.width(), size.height());
    if (!png) {
        answer(LookError::noPicture().message.toUtf8());
        QCoreApplication::exit(lookprocess::failed);
        co_return;
    }
    answer(*png);
    QCoreApplication::exit(lookprocess::drawn);
}

} // namespace

// The app passes its drawing argument; there is nothing else to read.
int main(int argc, char** argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);

    QFile in;
    const QByteArray order = in.open(stdin, QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    std::optional<LookDrawing> drawing = lookprocess::readOrder(order);
    if (!drawing) {
        answer(LookError::noPicture().message.toUtf8());
        return lookprocess::failed;
    }
    const std::unique_ptr<Scheduler> realTime = Scheduler::makeSystem();
    LookPages pages(*realTime);
    QTimer::singleShot(0, &app, [&pages, &drawing] { drawAndQuit(pages, std::move(*drawing)); });
    return app.exec();
}
