#pragma once
// WorkspaceLooks: the pictures of the Workspace that agents ask for, one
// store's queue of them. Each look waits for the one before it (its reply
// included), reads where the user is in the live Workspace page, checks the
// request into a LookJob, asks the store for the backdrop, has the page drawn
// off screen and hands the PNG, or the sentence of why none was made, to the
// store's delivery. A look withdrawn before its reply gets none.
//
// One per store, made by whoever makes the store and kept alive as long as
// it; main thread only. Drawing and placing are operations given at
// construction, so the queue runs the same with stand-ins in tests.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "common/Result.h"
#include "model/LookRequest.h"
#include "store/StoreServices.h"

namespace ostrel {

class Completion;

// Why a look has no picture; `message` is what the agent is told.
struct LookError {
    QString message;

    static LookError notForLooks() { return {QStringLiteral("The address to draw is not one for looks.")}; }
    static LookError noPicture() { return {QStringLiteral("The picture could not be made.")}; }
    static LookError tooLong() { return {QStringLiteral("The page took too long to load.")}; }
    static LookError answered(int status)
    {
        return {QStringLiteral("The Workspace answered %1.").arg(status)};
    }
    static LookError stopped() { return {QStringLiteral("The page stopped.")}; }
    static LookError notKept() { return {QStringLiteral("The page could not be kept to itself.")}; }
    // A withdrawn look; never sent anywhere.
    static LookError cancelled() { return {QStringLiteral("The look was withdrawn.")}; }

    bool operator==(const LookError&) const = default;
};

// The withdrawal of one look, as its drawing sees it. Main thread only.
class LookCancel {
public:
    bool isCancelled() const { return m_cancelled; }
    // Idempotent; runs the handlers once.
    void cancel();
    // Runs `then` when the look is withdrawn (at once when it already is).
    // Handlers run in the order they were added.
    void onCancel(std::function<void()> then);

private:
    bool m_cancelled = false;
    std::vector<std::function<void()>> m_handlers;
};

// The PNG of `picture` stretched to exactly `width` by `height` pixels;
// none when it cannot be made or the size is not a picture's (below 1 or
// above the largest a look may be).
std::optional<QByteArray> lookPNGData(const QImage& picture, int width, int height);

class WorkspaceLooks final : public LookMaker {
public:
    using Picture = Result<QImage, LookError>;
    // Draws the job, over the backdrop when there is one.
    using Draw = std::function<QCoro::Task<Picture>(LookJob, std::optional<QImage>, std::shared_ptr<LookCancel>)>;
    // Where the user is in the live Workspace page when it shows this Workspace.
    using Place = std::function<QCoro::Task<std::optional<LookPlace>>(QUrl)>;

    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 800;
    static constexpr int minWidth = 320;
    static constexpr int maxWidth = 2560;
    static constexpr int minHeight = 240;
    static constexpr int maxHeight = 2000;
    // The largest side a look is drawn at, whatever the request asks.
    static constexpr int largestSide = 8192;

    WorkspaceLooks(Draw draw, Place place);
    ~WorkspaceLooks() override;

    void start(const LookRequest& request, LookOrder order) override;
    void cancel(const QString& id) override;
    bool isRunning(const QString& id) const;

    // The job a request asks for, or none when its address is not a look
    // address of one of `ports` on this machine.
    static std::optional<LookJob> makeJob(const LookRequest& request, const std::optional<LookPlace>& place,
                                          bool dark, const QList<int>& ports);
    // Whether `start` is a look address of one of `ports`.
    static bool isLookAddress(const QString& start, const QList<int>& ports);
    // The space the live page shows.
    static std::optional<QString> activeSpace(const LookPlace& place);
    // A page address as a place's path: the encoded path ("/" when empty)
    // and its encoded query, without the fragment.
    static QString placePath(const QUrl& page);
    // The visible part of a page of `width` by `height` points whose top
    // `topInset` lies under the pane's header; none when it is too small.
    static std::optional<QSizeF> placeSize(double width, double height, double topInset);

private:
    struct Entry;
    struct State;
    static QCoro::Task<> run(std::weak_ptr<State> weak, std::shared_ptr<Completion> previous,
                             std::shared_ptr<Entry> entry, LookRequest request, LookOrder order);

    std::shared_ptr<State> m_state;
};

} // namespace ostrel
