/*
 * Holds both ends of the exchange with the drawing program, and the code that runs it. orderData
 * and readOrder mirror each other, so a field added to one needs its match in the other. drawer
 * returns a callable that starts one process per look, sends the order, gathers the output and
 * turns the way the process ended into a picture or an error. The checks after the process ends
 * run in a fixed order, because a kill from this side looks like a crash.
 */
#include "workspace/LookProcess.h"

#include <chrono>
#include <memory>

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <qcoroprocess.h>

namespace ostrel::lookprocess {

namespace {

// The program's own load limit and settling come first; this only ends a
// program that hangs.
constexpr std::chrono::seconds kRunLimit{60};

} // namespace

QByteArray orderData(const LookJob& job, const std::optional<QImage>& over)
{
    QJsonObject kept;
    for (auto it = job.kept.begin(); it != job.kept.end(); ++it)
        kept.insert(it.key(), it.value());
    QJsonObject order{{QStringLiteral("url"), job.url.toString(QUrl::FullyEncoded)},
                      {QStringLiteral("width"), job.size.width()},
                      {QStringLiteral("height"), job.size.height()},
                      {QStringLiteral("dark"), job.dark},
                      {QStringLiteral("kept"), kept}};
    // A backdrop that can't be encoded is left out, and the order goes without it.
    if (over) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (over->save(&buffer, "PNG"))
            order.insert(QStringLiteral("backdrop"), QString::fromLatin1(png.toBase64()));
    }
    return QJsonDocument(order).toJson(QJsonDocument::Compact);
}

std::optional<LookDrawing> readOrder(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject order = document.object();
    LookDrawing drawing;
    drawing.job.url = QUrl(order.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!drawing.job.url.isValid() || drawing.job.url.isRelative())
        return std::nullopt;
    // A missing or non-integer value reads as 0 and so fails the range check below.
    const int width = order.value(QStringLiteral("width")).toInt();
    const int height = order.value(QStringLiteral("height")).toInt();
    if (width < 1 || height < 1 || width > WorkspaceLooks::largestSide || height > WorkspaceLooks::largestSide)
        return std::nullopt;
    drawing.job.size = QSize(width, height);
    drawing.job.dark = order.value(QStringLiteral("dark")).toBool();
    const QJsonObject kept = order.value(QStringLiteral("kept")).toObject();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        drawing.job.kept.insert(it.key(), it.value().toString());
    const QJsonValue backdrop = order.value(QStringLiteral("backdrop"));
    // No backdrop is fine and leaves `over` empty, but one that is present and can't be decoded
    // refuses the whole order.
    if (backdrop.isString()) {
        QImage image;
        if (!image.loadFromData(QByteArray::fromBase64(backdrop.toString().toLatin1()), "PNG"))
            return std::nullopt;
        drawing.over = image;
    }
    return drawing;
}

QByteArray engineFlags(const QByteArray& given, bool dark)
{
    // The engine reads the last of a repeated switch.
    QByteArray flags = given.trimmed();
    if (!flags.isEmpty())
        flags += ' ';
    // For given switches "--a" and dark this yields "--a --blink-settings=preferredColorScheme=0".
    // Going last lets it win over an earlier switch of the same name.
    return flags + "--blink-settings=preferredColorScheme=" + (dark ? "0" : "1");
}

WorkspaceLooks::Draw drawer(QString program, QStringList arguments, std::optional<QString> engineRefusal)
{
    // The captures live in this callable and not in the coroutine's frame, so the callable has to
    // outlive every drawing it has started.
    return [program, arguments, engineRefusal](LookJob job, std::optional<QImage> over,
                     std::shared_ptr<LookCancel> cancel) -> QCoro::Task<WorkspaceLooks::Picture> {
        using Picture = WorkspaceLooks::Picture;
        if (cancel->isCancelled())
            co_return Picture(LookError::cancelled());
        if (engineRefusal)
            co_return Picture(LookError{*engineRefusal});
        // Made before the process, so it outlives what the process reports.
        QByteArray answer;
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
            QString::fromLocal8Bit(engineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), job.dark)));
        process->setProcessEnvironment(environment);
        // What the program says about itself is not the look's answer.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardErrorFile(QProcess::nullDevice());
        const QSize size = job.size;
        const QByteArray order = orderData(job, over);

        // The cancel callback can outlive the process object; the guarded pointer turns null then,
        // and a late cancel does nothing.
        QPointer<QProcess> running(process.get());
        cancel->onCancel([running] {
            if (running)
                running->kill();
        });
        process->start(program, arguments);
        if (!co_await qCoro(*process).waitForStarted())
            co_return Picture(LookError::noPicture());
        process->write(order);
        // Closing the input marks the end of the order for a program that reads until there is no
        // more.
        process->closeWriteChannel();
        // The picture can be larger than a pipe holds: read as it comes.
        QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(),
                         [&answer, p = process.get()] { answer += p->readAllStandardOutput(); });
        const bool ended = co_await qCoro(*process).waitForFinished(kRunLimit);
        // A false answer here means the run limit passed. The kill is followed by a short wait so
        // that the process is gone before its object is destroyed.
        if (!ended) {
            process->kill();
            co_await qCoro(*process).waitForFinished(std::chrono::seconds(5));
        }
        // Picks up what arrived after the last read signal.
        answer += process->readAllStandardOutput();
        // Cancelling kills the process, which would otherwise be reported as a page that stopped.
        // The time limit is checked next for the same reason, and only then does an abnormal exit
        // count as the program's own crash.
        if (cancel->isCancelled())
            co_return Picture(LookError::cancelled());
        if (!ended)
            co_return Picture(LookError::noPicture());
        if (process->exitStatus() != QProcess::NormalExit)
            co_return Picture(LookError::stopped());
        // With this status the output is a sentence for the user and not a PNG; an empty one falls
        // back to the general error.
        if (process->exitCode() == failed) {
            const QString sentence = QString::fromUtf8(answer).trimmed();
            co_return Picture(sentence.isEmpty() ? LookError::noPicture() : LookError{sentence});
        }
        QImage picture;
        // The picture counts only with status 0, readable PNG data and exactly the size asked for.
        if (process->exitCode() != drawn || !picture.loadFromData(answer, "PNG") || picture.size() != size)
            co_return Picture(LookError::noPicture());
        co_return Picture(std::move(picture));
    };
}

} // namespace ostrel::lookprocess
