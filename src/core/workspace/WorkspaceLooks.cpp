/*
 * Draws pictures of local look pages one at a time, in the order they were started, and delivers
 * each as PNG bytes or an error text. start() links a new look behind the previous one's
 * completion, and the coroutine run() carries it through: find the place, build the job, get a
 * backdrop, draw, scale and deliver. The queue's state is shared but held only weakly by the
 * coroutines, so they notice when the owner is gone. Cancelling sets a flag that run() checks
 * between steps; a cancelled look still completes, which lets the next one begin.
 */
#include "workspace/WorkspaceLooks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QUrlQuery>

#include "store/Completion.h"

namespace ostrel {

namespace {

const QString kLookPrefix = QStringLiteral("/__ostrel/look/");

// A size as a QSize keeps; what lies beyond is refused before drawing anyway.
int saturated(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Rounded, then held within [low, high]; a value that is not a number is low.
int roundedWithin(double value, int low, int high)
{
    const double rounded = std::round(value);
    if (!(rounded > double(low)))
        return low;
    // Both bounds are tested as doubles before the cast, because converting infinity or a number
    // beyond int's range is undefined.
    if (rounded >= double(high))
        return high;
    return int(rounded);
}

// The decoded path with "." segments dropped; none when a segment climbs
// (".."), however it was written. Browsers read a backslash as a slash in
// web addresses, so it separates segments here too.
std::optional<QString> normalisedPath(const QUrl& url)
{
    // Decoding comes first so that "%2e%2e" is seen as "..".
    const QString decoded = url.path(QUrl::FullyDecoded);
    QStringList kept;
    const QStringList segments = decoded.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments.at(i);
        if (segment == QLatin1String(".."))
            return std::nullopt;
        // The first segment is what stands before the first slash, empty for an absolute path, so
        // it is kept as it is. "/a/./b" splits into "", "a", ".", "b" and joins again as "/a/b".
        if (segment == QLatin1String(".") && i != 0)
            continue;
        kept.append(segment);
    }
    return kept.join(QLatin1Char('/'));
}

QString encodedValue(const QString& value)
{
    // The listed characters stay readable; "&", "=", "#", "+" and "%" are still encoded, so a
    // value cannot end its own item or begin a fragment. "a&b=c" becomes "a%26b%3Dc".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "/?:@!$'()*,;"));
}

} // namespace

// ---- cancellation ------------------------------------------------------------------

void LookCancel::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // The flag is set and the list moved out before any handler runs. A handler that registers
    // another then has it called at once, without altering the list being walked.
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& handler : handlers)
        handler();
}

void LookCancel::onCancel(std::function<void()> then)
{
    if (m_cancelled) {
        // Registering after the cancellation runs the handler immediately, so a caller need not
        // check the flag first.
        then();
        return;
    }
    m_handlers.push_back(std::move(then));
}

// ---- the picture ----------------------------------------------------------------------

std::optional<QByteArray> lookPNGData(const QImage& picture, int width, int height)
{
    if (picture.isNull() || width < 1 || height < 1 || width > WorkspaceLooks::largestSide
        || height > WorkspaceLooks::largestSide)
        return std::nullopt;
    QImage bitmap(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.setColorSpace(QColorSpace::SRgb);
    // A new QImage holds uninitialised memory, which would show through wherever the picture is
    // transparent.
    bitmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the bitmap is written out. The picture is
        // stretched to the exact size without keeping its proportions: 800 by 600 drawn into 400
        // by 400 is squeezed sideways.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, width, height), picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap))
        return std::nullopt;
    return bytes;
}

// ---- requests into jobs -----------------------------------------------------------------

bool WorkspaceLooks::isLookAddress(const QString& text, const QList<int>& ports)
{
    // Any "@" before the path names a user, even with nothing before it.
    static const QRegularExpression authority(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*://([^/?#\\\\]*)"));
    const QRegularExpressionMatch written = authority.match(text);
    if (!written.hasMatch() || written.captured(1).contains(QLatin1Char('@')))
        return false;
    const QUrl start(text, QUrl::StrictMode);
    // The host must be this literal address, so "localhost" is refused. The port has to be written
    // out as well: an address without one gives -1 and fails, even if 80 is in the list.
    if (!start.isValid() || start.scheme() != QLatin1String("http")
        || start.host(QUrl::FullyEncoded) != QLatin1String("127.0.0.1"))
        return false;
    if (start.port() < 0 || !ports.contains(start.port()))
        return false;
    if (!start.userInfo().isEmpty())
        return false;
    // The normalised path serves only this test; makeJob() keeps the path as it was written.
    const auto path = normalisedPath(start);
    return path && path->startsWith(kLookPrefix);
}

// Keeps the scheme, host, port and path of the start address and rebuilds its query from scratch,
// dropping the fragment. Values in the request win over those of the place.
std::optional<LookJob> WorkspaceLooks::makeJob(const LookRequest& request, const std::optional<LookPlace>& place,
                                               bool dark, const QList<int>& ports)
{
    if (!isLookAddress(request.start, ports))
        return std::nullopt;
    QUrl url(request.start, QUrl::StrictMode);

    QStringList items;
    const bool pathFromPlace = !request.path && place;
    if (request.path)
        items.append(QStringLiteral("path=") + encodedValue(*request.path));
    else if (place)
        items.append(QStringLiteral("path=") + encodedValue(place->path));
    // The active space is added only when the path came from the place too. For a place at
    // "/board?space=all" the query becomes "path=/board?space%3Dall&space=all"; a request that
    // names its own path but no space gets none.
    if (request.space) {
        items.append(QStringLiteral("space=") + encodedValue(*request.space));
    } else if (pathFromPlace) {
        if (auto space = activeSpace(*place))
            items.append(QStringLiteral("space=") + encodedValue(*space));
    }
    if (items.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;

    LookJob job;
    job.url = url;
    const QSizeF visible = place && place->size ? *place->size : QSizeF(defaultWidth, defaultHeight);
    // A requested size is taken as given, so run() can refuse one that is out of bounds. A size
    // from the place or the defaults is rounded and held within the limits.
    const int width = request.width ? saturated(*request.width) : roundedWithin(visible.width(), minWidth, maxWidth);
    const int height =
        request.height ? saturated(*request.height) : roundedWithin(visible.height(), minHeight, maxHeight);
    job.size = QSize(width, height);
    job.dark = dark;
    if (place)
        job.kept = place->kept;
    return job;
}

// A page that says "all" keeps it. Otherwise the kept active space wins over the one in the
// address, which is only the fallback: "?space=a" with "b" kept gives "b", and "?space=all" gives
// "all". The first "space" item counts.
std::optional<QString> WorkspaceLooks::activeSpace(const LookPlace& place)
{
    const QUrl url(place.path);
    const QUrlQuery query(url);
    std::optional<QString> named;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("space")) {
            named = value;
            break;
        }
    }
    if (named && *named == QLatin1String("all"))
        return named;
    if (auto kept = place.kept.find(QStringLiteral("ostrel.spaces.active")); kept != place.kept.end())
        return *kept;
    return named;
}

QString WorkspaceLooks::placePath(const QUrl& page)
{
    if (!page.isValid())
        return QStringLiteral("/");
    QString path = page.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (page.hasQuery())
        path += QLatin1Char('?') + page.query(QUrl::FullyEncoded);
    return path;
}

std::optional<QSizeF> WorkspaceLooks::placeSize(double width, double height, double topInset)
{
    // The inset is taken off before the height is tested, so the minimum applies to the visible
    // part. Both tests use the unrounded values.
    const double visible = height - topInset;
    if (width < minWidth || visible < minHeight)
        return std::nullopt;
    return QSizeF(std::round(width), std::round(visible));
}

// ---- the queue ----------------------------------------------------------------------------

struct WorkspaceLooks::Entry {
    std::shared_ptr<LookCancel> cancel = std::make_shared<LookCancel>();
    // Shared because the next look waits on it and may hold it after this entry has left the
    // table.
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
};

struct WorkspaceLooks::State {
    Draw draw;
    Place place;
    // The tail of the queue: the completion of the look started most recently, finished or not.
    std::shared_ptr<Completion> last;
    std::map<QString, std::shared_ptr<Entry>> running;

    // A finished look leaves only its own entry: a later look of the same id
    // may have taken the place.
    void remove(const QString& id, const std::shared_ptr<Entry>& entry)
    {
        auto it = running.find(id);
        if (it != running.end() && it->second == entry)
            running.erase(it);
    }
};

WorkspaceLooks::WorkspaceLooks(Draw draw, Place place) : m_state(std::make_shared<State>())
{
    m_state->draw = std::move(draw);
    m_state->place = std::move(place);
}

WorkspaceLooks::~WorkspaceLooks()
{
    // Looks still under way end without a reply.
    for (auto& [id, entry] : m_state->running)
        entry->cancel->cancel();
}

void WorkspaceLooks::start(const LookRequest& request, LookOrder order)
{
    auto entry = std::make_shared<Entry>();
    // Each look waits only for the one directly before it: with A, B and C started in turn, C
    // waits for B, which waits for A. If the id was already in use, the earlier look goes on, but
    // the id now leads to the new one.
    std::shared_ptr<Completion> previous = std::exchange(m_state->last, entry->done);
    m_state->running[request.id] = entry;
    run(m_state, std::move(previous), std::move(entry), request, std::move(order));
}

// The entry stays in the table until run() reaches its end, so isRunning() can still be true just
// after this.
void WorkspaceLooks::cancel(const QString& id)
{
    auto it = m_state->running.find(id);
    if (it != m_state->running.end())
        it->second->cancel->cancel();
}

bool WorkspaceLooks::isRunning(const QString& id) const
{
    return m_state->running.find(id) != m_state->running.end();
}

// The parameters are taken by value because the coroutine goes on after start() has returned, when
// references to its arguments would dangle.
QCoro::Task<> WorkspaceLooks::run(std::weak_ptr<State> weak, std::shared_ptr<Completion> previous,
                                  std::shared_ptr<Entry> entry, LookRequest request, LookOrder order)
{
    // However this look ends, the next one may start.
    struct Ended {
        std::shared_ptr<Completion> done;
        ~Ended() { done->complete(); }
    } ended{entry->done};

    if (previous)
        co_await *previous;
    const QString id = request.id;
    Place place;
    Draw draw;
    {
        // The state is locked only long enough to copy the two functions. Holding it across the
        // awaits below would keep it alive, and the later test for an owner that has gone could
        // never succeed.
        auto state = weak.lock();
        if (!state)
            co_return;
        if (entry->cancel->isCancelled()) {
            state->remove(id, entry);
            co_return;
        }
        place = state->place;
        draw = state->draw;
    }

    std::optional<LookPlace> where;
    if (place)
        where = co_await place(order.workspace);

    // Only ports written in the server's or the workspace's address are allowed. If neither names
    // one, the list stays empty and makeJob() refuses the request.
    QList<int> ports;
    if (order.server.port() >= 0)
        ports.append(order.server.port());
    if (order.workspace.port() >= 0)
        ports.append(order.workspace.port());

    std::optional<Result<QByteArray, LookError>> outcome;
    const std::optional<LookJob> job = makeJob(request, where, order.dark, ports);
    if (!job) {
        outcome = Result<QByteArray, LookError>(LookError::notForLooks());
    } else if (job->size.width() < 1 || job->size.height() < 1 || job->size.width() > largestSide
               || job->size.height() > largestSide) {
        outcome = Result<QByteArray, LookError>(LookError::noPicture());
    } else if (!entry->cancel->isCancelled()) {
        std::optional<QImage> backdrop;
        if (order.backdrop)
            backdrop = co_await order.backdrop(*job, where);
        // Starts as cancelled to cover a cancellation that came while the backdrop was being made;
        // the drawing is then skipped and the check before delivery keeps the error from being
        // sent.
        Picture picture(LookError::cancelled());
        if (draw && !entry->cancel->isCancelled())
            picture = co_await draw(*job, std::move(backdrop), entry->cancel);
        else if (!draw)
            picture = Picture(LookError::noPicture());
        if (!picture) {
            outcome = Result<QByteArray, LookError>(picture.error());
        } else if (auto png = lookPNGData(picture.value(), job->size.width(), job->size.height())) {
            outcome = Result<QByteArray, LookError>(*png);
        } else {
            outcome = Result<QByteArray, LookError>(LookError::noPicture());
        }
    }

    // A look that was cancelled, or whose owner has gone, ends without a reply. Otherwise the
    // receiver gets the bytes or just the error's message.
    if (outcome && !entry->cancel->isCancelled() && !weak.expired() && order.deliver) {
        Result<QByteArray, QString> reply = outcome->ok() ? Result<QByteArray, QString>(outcome->value())
                                                          : Result<QByteArray, QString>(outcome->error().message);
        // Delivery is awaited before this look completes, so the next one does not start until the
        // receiver is done.
        co_await order.deliver(std::move(reply));
    }
    // Locked afresh, since the owner may have gone during the delivery.
    if (auto state = weak.lock())
        state->remove(id, entry);
}

} // namespace ostrel
