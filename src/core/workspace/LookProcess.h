#pragma once
// Looks drawn in a process of their own. The web engine takes its light or
// dark appearance once per process, so each look is drawn by a program of its
// own (`ostrel-look`, installed beside the app, started with `drawArgument`)
// in the appearance the look asks for; the app's own pages keep the desktop's.
//
// The app writes the job to the process's input: one JSON object with the
// address, the size, the page's kept storage entries and, when there is one,
// the backdrop as base64 PNG. The program answers with the picture's PNG and
// ends with status 0, or with the error's sentence and status 3. A process
// that crashes gives "The page stopped.".

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "store/StoreServices.h"
#include "workspace/WorkspaceLooks.h"

namespace ostrel {

struct LookDrawing {
    LookJob job;
    std::optional<QImage> over;
};

namespace lookprocess {

constexpr const char* drawArgument = "--draw-workspace-look";
constexpr int drawn = 0;
constexpr int failed = 3;

QByteArray orderData(const LookJob& job, const std::optional<QImage>& over);
// None when the data is not an order (no absolute address, or a size that
// is not a look's).
std::optional<LookDrawing> readOrder(const QByteArray& data);
// The web engine's switches for a process that draws in `dark` or light,
// added to those it was given.
QByteArray engineFlags(const QByteArray& given, bool dark);

// Draws each look by running `program` with `arguments`. With
// `engineRefusal` the web engine can't start in this app: every look fails
// with that sentence and no program runs.
WorkspaceLooks::Draw drawer(QString program, QStringList arguments,
                            std::optional<QString> engineRefusal = std::nullopt);

} // namespace lookprocess
} // namespace ostrel
