/*
 * Turns a look request into a LookOrder built from the store's current state and hands it to
 * services.looks. The order carries two callbacks: one fetches the background picture and has the
 * renderer draw the backdrop, the other posts the outcome through the client. Both can run after
 * start has returned, so they hold copies and a QPointer to the client instead of this object or
 * its context.
 */
#include "store/LookOrders.h"

#include <memory>

#include <QNetworkAccessManager>

#include "api/HttpExchange.h"
#include "api/NetworkAccess.h"
#include "api/OstrelClient.h"
#include "platform/OffThread.h"
#include "settings/SystemAppearance.h"
#include "model/LookRequest.h"

namespace ostrel {

namespace {

// The picture behind a look, read like any picture on the web: no token.
QCoro::Task<std::optional<QImage>> fetchPicture(QUrl url)
{
    // Has no parent, so the coroutine owns it. Declared before the exchange, it is destroyed after
    // it and outlives the reply.
    std::unique_ptr<QNetworkAccessManager> manager(NetworkAccess::make(nullptr));
    detail::Outgoing out{url, "GET", {}, {}, kRequestTimeout};
    auto exchange = co_await detail::sendExchange(manager.get(), std::move(out), detail::ReadMode::whole,
                                                  detail::RedirectRule::platform);
    if (!exchange)
        co_return std::nullopt;
    const detail::Exchange& done = **exchange;
    // Any status outside 200 to 299 counts as no picture, so the body of an error page is never
    // decoded.
    if (done.status() < 200 || done.status() > 299 || !done.reply())
        co_return std::nullopt;
    // Decoding a large picture takes a while: never on the main thread.
    auto decoding = [bytes = done.reply()->readAll()] { return QImage::fromData(bytes); };
    // The task owns the bytes, so the other thread does not need the reply.
    QImage image = co_await offMainThread(std::move(decoding));
    // QImage::fromData gives a null image for data it cannot decode.
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

} // namespace

void LookOrders::start(const LookRequest& request)
{
    OstrelClient* client = m_context.client();
    const StoreServiceSet& services = m_context.services();
    const std::optional<WorkspaceInfo>& info = m_context.workspace();
    if (!client || !services.looks || !info)
        return;
    // Strict mode makes a malformed address invalid, where the default mode would try to correct
    // it.
    const QUrl workspace(info->url, QUrl::StrictMode);
    if (!workspace.isValid() || workspace.isEmpty())
        return; // the server gets no answer and gives up on the look itself

    const ServerSettings& settings = m_context.settings();
    bool dark = false;
    switch (settings.appearance) {
    case Appearance::dark:
        dark = true;
        break;
    case Appearance::light:
        dark = false;
        break;
    case Appearance::system:
        // Without a systemAppearance service the look is drawn light.
        dark = services.systemAppearance && services.systemAppearance->colorScheme() == ColorScheme::dark;
        break;
    }

    LookOrder order;
    order.workspace = workspace;
    order.server = client->baseURL();
    order.dark = dark;
    // Settings, background address and dark are fixed here, so a change made while the look is
    // being drawn does not mix two appearances in one picture.
    order.backdrop = [settings, background = m_context.makeBackgroundURL(), dark,
                      renderer = services.lookRenderer](LookJob job, std::optional<LookPlace> place) {
        return drawBackdrop(settings, background, dark, renderer, std::move(job), std::move(place));
    };
    // The client may be deleted before the outcome arrives; the QPointer then reads as null and
    // postResult sends nothing.
    order.deliver = [client = QPointer<OstrelClient>(client), id = request.id,
                     dark](Result<QByteArray, QString> outcome) {
        return postResult(client, id, dark, std::move(outcome));
    };
    services.looks->start(request, std::move(order));
}

QRectF LookOrders::placeLookPicture(const LookJob& job, const std::optional<LookPlace>& place)
{
    // Drawn for the user's own pane, the look shows the part of the window's
    // background that lies behind that pane.
    if (place && place->size && place->window && place->size->width() == job.size.width()
        && place->size->height() == job.size.height()) {
        // A pane at (200, 40) in a window of 1200 by 800 gives the rectangle (-200, -40, 1200,
        // 800): the picture is shifted so that the pane's corner falls on the look's origin.
        return QRectF(-place->origin.x(), -place->origin.y(), place->window->width(), place->window->height());
    }
    // With no place, or a pane of another size than the look, the picture area is the look's own
    // frame.
    return QRectF(0, 0, job.size.width(), job.size.height());
}

// The parameters are taken by value because they must live in the coroutine across its waits.
QCoro::Task<std::optional<QImage>> LookOrders::drawBackdrop(ServerSettings settings, std::optional<QUrl> background,
                                                            bool dark, LookRenderer* renderer, LookJob job,
                                                            std::optional<LookPlace> place)
{
    LookBackdrop backdrop;
    backdrop.palette = Palette::make(json::enumText(settings.theme), dark, json::enumText(settings.customTheme.base),
                                     settings.customPalette);
    backdrop.dark = dark;
    // A picture that cannot be read leaves the backdrop without it.
    if (background)
        backdrop.picture = co_await fetchPicture(*background);
    backdrop.pictureRect = placeLookPicture(job, place);
    backdrop.size = job.size;
    // Moved last, after the palette has been made from these settings.
    backdrop.settings = std::move(settings);
    if (!renderer)
        co_return std::nullopt;
    co_return co_await renderer->renderBackdrop(std::move(backdrop));
}

QCoro::Task<> LookOrders::postResult(QPointer<OstrelClient> client, QString lookId, bool dark,
                                     Result<QByteArray, QString> outcome)
{
    if (!client)
        co_return;
    // A lost answer is not retried: the server times the look out itself.
    if (outcome)
        co_await client->sendLookPicture(lookId, outcome.value(), dark ? LookAppearance::dark : LookAppearance::light);
    else
        co_await client->sendLookFailure(lookId, outcome.error());
}

} // namespace ostrel
