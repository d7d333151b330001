/*
 * Drives a WorkspaceCanvas from a test: fake servers supply its pages, and callbacks installed on
 * the canvas write what happens into members that the test reads back. A server is known by the
 * address servePage() returned, which the other server calls look up. prepare() comes before the
 * actions whose records are read, since it resets them and installs the callbacks. The location
 * calls act on the source that the factory from useFakeLocation() made; until it has run,
 * positions are dropped.
 */
#include "WorkspaceWebFixture.h"

#include <QJsonObject>

#include "settings/WebEngineStart.h"

using namespace ostrel;
using namespace ostrel::test;

QString WorkspaceWebFixture::servePage(const QString& html, const QString& path)
{
    auto server = std::make_unique<FakeServer>();
    FakeReply page = FakeReply::empty(200).withHeader("Content-Type", "text/html; charset=utf-8");
    page.body = html.toUtf8();
    server->route("GET", path.toUtf8(), page);
    const QString address = server->address();
    // The move empties `server`, so the address is read first; the fixture then keeps the server
    // until it is destroyed.
    m_servers.push_back(std::move(server));
    return address;
}

void WorkspaceWebFixture::dropNext(const QString& address, const QString& path)
{
    if (FakeServer* server = serverAt(address))
        server->queue("GET", path.toUtf8(), FakeReply::drop());
}

int WorkspaceWebFixture::requestCount(const QString& address, const QString& path) const
{
    FakeServer* server = serverAt(address);
    // -1 tells an unknown address from a page nobody asked for, which gives 0.
    if (!server)
        return -1;
    int count = 0;
    for (const RecordedRequest& request : server->requests())
        if (request.method == "GET" && request.path() == path.toUtf8())
            ++count;
    return count;
}

bool WorkspaceWebFixture::barrier(const QString& address)
{
    FakeServer* server = serverAt(address);
    return server && server->barrier();
}

void WorkspaceWebFixture::prepare(WorkspaceCanvas* canvas)
{
    if (!canvas)
        return;
    m_opened.clear();
    m_handled = 0;
    m_hapticsPlayed = 0;
    connect(canvas->haptics(), &WorkspaceHaptics::performed, this, [this] { ++m_hapticsPlayed; });
    // This callback holds a bare `this` with no context object to end it, so the fixture must
    // outlive the canvas's use of it.
    canvas->setOpener([this](const QUrl& url) { m_opened.append(url.toString()); });
    WorkspaceBridge::Handler handler;
    handler.name = QStringLiteral("ostrelTest");
    handler.withReply = true;
    handler.refusalScript = QStringLiteral("function () { return { state: 'refused' }; }");
    handler.refusal = [](const QJsonValue&) { return QJsonObject{{QStringLiteral("state"), QStringLiteral("refused")}}; };
    handler.handle = [this](const WorkspaceBridgeMessage& message, const WorkspaceBridge::Reply& reply) {
        // Counted before the reply goes out, so a test that sees the page's answer finds the count
        // already raised.
        ++m_handled;
        reply(QJsonObject{{QStringLiteral("echo"), message.body},
                          {QStringLiteral("pageUrl"), message.pageUrl.toString()},
                          {QStringLiteral("frameUrl"), message.frame.url.toString()}});
    };
    canvas->bridge()->addHandler(handler);
}

void WorkspaceWebFixture::refuseWebEngine(WorkspaceCanvas* canvas)
{
    if (canvas)
        canvas->refuseWebEngine(WebEngineStart::sentence(WebEngineStart::Verdict::asRoot));
}

FakeServer* WorkspaceWebFixture::serverAt(const QString& address) const
{
    // Addresses must match exactly: one with a slash added finds nothing.
    for (const auto& server : m_servers)
        if (server->address() == address)
            return server.get();
    return nullptr;
}

void WorkspaceWebFixture::askPlace(WorkspaceCanvas* canvas, const QUrl& workspace)
{
    // An empty map means no answer yet; even a place not found fills in "found".
    m_placed.clear();
    // The lambda captures nothing because it is gone once askPlace() returns, while its parameters
    // live on in the suspended coroutine. As QPointers they turn null if the fixture or canvas is
    // deleted meanwhile.
    auto ask = [](QPointer<WorkspaceWebFixture> self, QPointer<WorkspaceCanvas> asked,
                  QUrl address) -> QCoro::Task<> {
        if (!asked)
            co_return;
        const std::optional<LookPlace> place = co_await asked->place(address);
        if (!self)
            co_return;
        QVariantMap answer{{QStringLiteral("found"), place.has_value()}};
        if (place) {
            answer.insert(QStringLiteral("path"), place->path);
            // -1 stands for a size the place does not have.
            answer.insert(QStringLiteral("width"), place->size ? place->size->width() : -1);
            answer.insert(QStringLiteral("height"), place->size ? place->size->height() : -1);
            answer.insert(QStringLiteral("x"), place->origin.x());
            answer.insert(QStringLiteral("y"), place->origin.y());
            answer.insert(QStringLiteral("windowWidth"), place->window ? place->window->width() : -1);
            QVariantMap kept;
            for (auto it = place->kept.begin(); it != place->kept.end(); ++it)
                kept.insert(it.key(), it.value());
            answer.insert(QStringLiteral("kept"), kept);
        }
        self->m_placed = answer;
    };
    ask(this, canvas, workspace);
}

void WorkspaceWebFixture::useFakeLocation(WorkspaceCanvas* canvas)
{
    if (!canvas)
        return;
    m_source = nullptr;
    m_locationStatus = LocationManaging::authorized;
    auto make = [this](LocationManagerDelegate& delegate) -> std::unique_ptr<LocationManaging> {
        auto source = std::make_unique<FakeLocationManager>(delegate);
        source->status = m_locationStatus;
        // Borrowed: the caller of the factory owns the source.
        m_source = source.get();
        return source;
    };
    auto location = std::make_unique<WorkspaceLocation>(make, m_locationClock);
    canvas->locationBridge()->setLocation(location.get());
    // Replaces the previous service only after the canvas has been given the new one.
    m_location = std::move(location);
}

void WorkspaceWebFixture::deliverPosition(double latitude, double longitude, double accuracy)
{
    if (!m_source)
        return;
    LocationFix fix;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.horizontalAccuracy = accuracy;
    fix.timestamp = 1700000000000.0;
    m_source->deliver(fix);
}

void WorkspaceWebFixture::setLocationStatus(int status)
{
    // Kept for a source made later; one that exists is told directly.
    m_locationStatus = status;
    if (m_source)
        m_source->grant(status);
}

void WorkspaceWebFixture::advanceLocationClock(int milliseconds)
{
    // Delivered fixes keep their constant timestamp however far this clock moves.
    m_locationClock.advance(std::chrono::milliseconds(milliseconds));
}
