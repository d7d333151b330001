/*
 * Runs a real store against a fake server of its own for each connect() call and lets a test act
 * on both ends. Calls about requests, failures and events find the server through the store they
 * are given, so several stores can be scripted side by side; a store that was not made here gives
 * an empty result or no action. The calls that attach, quote or add unsent messages work on the
 * store's own composer instead. Servers, stores and temporary files are kept until the fixture
 * goes, which keeps the pointers and paths handed to QML usable.
 */
#include "ComposerFixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include "store/ChatComposer.h"
#include "support/ComposerKit.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Builds the agent as the server would report it, with defaults for what the map leaves out. The
// state follows from busy and cannot be given separately: {busy: true} becomes "working", anything
// else "idle". A window is used only together with used; without used the agent has no context at
// all.
QJsonObject agentFrom(const QVariantMap& map)
{
    const QString id = map.value(QStringLiteral("id")).toString();
    QJsonObject agent = agentJson(id, map.value(QStringLiteral("name")).toString());
    agent.insert(QStringLiteral("kind"), map.value(QStringLiteral("kind"), QStringLiteral("codex")).toString());
    const bool busy = map.value(QStringLiteral("busy")).toBool();
    agent.insert(QStringLiteral("busy"), busy);
    agent.insert(QStringLiteral("state"), busy ? QStringLiteral("working") : QStringLiteral("idle"));
    if (map.contains(QStringLiteral("used"))) {
        QJsonObject context{{QStringLiteral("used"), map.value(QStringLiteral("used")).toLongLong()},
                            {QStringLiteral("at"), QStringLiteral("2024-05-01T10:00:00Z")}};
        if (map.contains(QStringLiteral("window")))
            context.insert(QStringLiteral("window"), map.value(QStringLiteral("window")).toLongLong());
        agent.insert(QStringLiteral("context"), context);
    }
    return agent;
}

// Encodes a plain 64 by 48 picture in memory, in any format Qt can write, so that code which
// decodes the bytes meets a real image.
QByteArray pngBytes(const QColor& colour, const char* format = "PNG")
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

} // namespace

ComposerFixture::~ComposerFixture() = default;

OstrelStore* ComposerFixture::connect(const QVariantList& agents)
{
    Served served;
    served.server = std::make_unique<FakeServer>();
    FakeServer& server = *served.server;
    QJsonArray list;
    // The routes are made per agent id, so an agent with a new id that arrives later by event has
    // no chat, stop or upload route here.
    for (const QVariant& entry : agents) {
        const QJsonObject agent = agentFrom(entry.toMap());
        list.append(agent);
        const QString id = agent.value(QStringLiteral("id")).toString();
        const QByteArray base = "/api/agents/" + id.toUtf8();
        server.route("GET", base + "/messages", FakeReply::json(200, bytes(pageJson({}))));
        server.route("POST", base + "/messages", messageReply(QStringLiteral("m-sent"), id));
        server.route("POST", base + "/stop", FakeReply::json(200, "{}"));
        server.route("POST", base + "/clear", FakeReply::json(200, "{}"));
        server.route("POST", base + "/attachments",
                     FakeReply::json(200, bytes(QJsonObject{{"attachment", attachmentJson("att-1", "file", "text/plain")}})));
        server.route("POST", base + "/session",
                     FakeReply::json(200, bytes(QJsonObject{{"message", messageJson("m-session", id, 99, "", "session")}})));
    }
    QJsonObject state = stateJson({});
    state.insert(QStringLiteral("agents"), list);
    server.route("GET", "/api/events", FakeReply::eventStream());
    server.route("GET", "/api/state", FakeReply::json(200, bytes(state)));
    served.rig = std::make_unique<StoreRig>(server.url());
    // The store lives on the heap, so this pointer still holds after the rig has moved into the
    // list.
    OstrelStore* store = served.rig->store.get();
    // The rig owns the store: the views' garbage collector must not.
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    // Started after the routes are in place, because its first requests may come at once.
    store->start();
    // Within a pair the rig is destroyed before the server, since members go in reverse order of
    // declaration; the store does not outlive the server it talks to.
    m_served.push_back(std::move(served));
    return store;
}

FakeServer* ComposerFixture::serverOf(OstrelStore* store) const
{
    for (const Served& served : m_served) {
        if (served.rig->store.get() == store)
            return served.server.get();
    }
    return nullptr;
}

// An empty list means either that no such request came or that the store is not from this fixture.
QStringList ComposerFixture::bodies(OstrelStore* store, const QString& method, const QString& path) const
{
    QStringList out;
    if (const FakeServer* server = serverOf(store)) {
        for (const RecordedRequest& request : requestsTo(*server, method.toUtf8(), path.toUtf8()))
            out.append(QString::fromUtf8(request.body));
    }
    return out;
}

// Counts across all methods and paths, the store's own start-up requests included, so compare it
// with an earlier count rather than with zero.
int ComposerFixture::requestCount(OstrelStore* store) const
{
    const FakeServer* server = serverOf(store);
    return server ? int(server->requests().size()) : 0;
}

// The failure is queued in front of the normal route, which stays as it is and answers the
// requests after it.
void ComposerFixture::failNext(OstrelStore* store, const QString& method, const QString& path, int status,
                               const QString& sentence)
{
    if (FakeServer* server = serverOf(store))
        server->queue(method.toUtf8(), path.toUtf8(), failure(status, sentence));
}

// Swaps the upload route of the agents the store knows at this moment, so call it once the store
// has loaded its state. With no agents loaded it changes nothing.
void ComposerFixture::finishUploads(OstrelStore* store, bool finish)
{
    FakeServer* server = serverOf(store);
    if (!server)
        return;
    for (const Agent& agent : store->agents()) {
        const QByteArray path = "/api/agents/" + agent.id.toUtf8() + "/attachments";
        if (finish)
            server->route("POST", path,
                          FakeReply::json(200, bytes(QJsonObject{{"attachment", attachmentJson("att-1", "file", "text/plain")}})));
        else
            server->route("POST", path, FakeReply::hang());
    }
}

// Sends the complete agent, not a change to it: a field left out goes out with its default, so
// leaving out busy reports the agent as idle.
void ComposerFixture::updateAgent(OstrelStore* store, const QVariantMap& agent)
{
    if (FakeServer* server = serverOf(store))
        server->pushEvent("agent.upsert", bytes(agentFrom(agent)));
}

void ComposerFixture::pushEvent(OstrelStore* store, const QString& name, const QVariantMap& data)
{
    if (FakeServer* server = serverOf(store))
        server->pushEvent(name.toUtf8(), QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact));
}

void ComposerFixture::cutStream(OstrelStore* store)
{
    if (FakeServer* server = serverOf(store))
        server->dropStreams();
}

void ComposerFixture::attach(OstrelStore* store, const QString& agentId, const QString& name, bool picture)
{
    OutgoingFile file;
    file.name = name;
    file.type = picture ? QStringLiteral("image/png") : QStringLiteral("text/plain");
    // The text file has a fixed size of 2345 bytes, so a size shown for it can be checked.
    file.data = picture ? pngBytes(QColor(240, 140, 60)) : QByteArray(2345, 'x');
    store->composer()->attachFiles({file}, agentId);
}

void ComposerFixture::quote(OstrelStore* store, const QString& agentId, const QString& role, const QString& text,
                            bool excerpt, const QString& fromAgentId)
{
    Quote q;
    q.id = QStringLiteral("m-quoted");
    // A role that matches no known text is taken as agent.
    q.role = json::enumFromText<MessageRole>(role).value_or(MessageRole::agent);
    q.text = text;
    q.excerpt = excerpt;
    // An empty id leaves the field unset, which is different from a quote with an empty sender.
    if (!fromAgentId.isEmpty())
        q.fromAgentId = fromAgentId;
    store->composer()->setQuote(agentId, q);
}

// Goes through the composer's own failure handling instead of writing a row directly. With files =
// 2 the message carries att-0 as f0.txt and att-1 as f1.txt, both already uploaded, so nothing is
// sent for them.
void ComposerFixture::addUnsent(OstrelStore* store, const QString& agentId, const QString& text,
                                const QString& error, int files, bool quoted)
{
    QList<PendingFile> attached;
    for (int i = 0; i < files; ++i)
        attached.append(uploadedFile(QStringLiteral("att-%1").arg(i), QStringLiteral("f%1.txt").arg(i)));
    std::optional<Quote> q;
    if (quoted)
        q = quoteOf(QStringLiteral("m1"), QStringLiteral("earlier"), false);
    // A failure lands in the unsent rows only while the box is in use.
    ChatComposer& composer = *store->composer();
    // The draft is put back at the end, so the test sees the box as it left it; an agent without a
    // draft gets an empty one.
    const QString draft = composer.drafts().value(agentId);
    composer.setDraft(agentId, QStringLiteral("in use"));
    composer.handleDeliverFailure(UnsentMessage::compose(text, q, attached, false), agentId, error);
    composer.setDraft(agentId, draft);
}

void ComposerFixture::clipText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void ComposerFixture::clipPicture(const QString& text)
{
    // Allocated without a parent because the clipboard takes ownership in setMimeData().
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), pngBytes(QColor(60, 120, 220)));
    if (!text.isEmpty())
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void ComposerFixture::clipFiles(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString ComposerFixture::makeFile(const QString& name, int bytes)
{
    // The folder is made on first use and shared with makePicture(), so a name used twice
    // overwrites the earlier file.
    if (!m_files)
        m_files = std::make_unique<QTemporaryDir>();
    const QString path = m_files->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, 'y'));
    return path;
}

QString ComposerFixture::makePicture(const QString& name, const QString& format)
{
    if (!m_files)
        m_files = std::make_unique<QTemporaryDir>();
    const QString path = m_files->filePath(name);
    QFile file(path);
    // The Latin-1 copy of the format lasts until the whole write expression ends, so the pointer
    // taken from it holds during the encoding.
    if (file.open(QIODevice::WriteOnly))
        file.write(pngBytes(QColor(20, 160, 90), format.toLatin1().constData()));
    return path;
}

// The event is delivered before this returns. The preedit text is shown in the field but is not
// yet part of its text.
void ComposerFixture::compose(QQuickItem* item, const QString& preedit)
{
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(item, &event);
}

// This event has an empty preedit, which ends the open composition in the same step that inserts
// the committed text.
void ComposerFixture::commit(QQuickItem* item, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(item, &event);
}

QString ComposerFixture::screenshotPath(const QString& name) const
{
    return QStringLiteral(OSTREL_SCREENSHOT_DIR "/") + name;
}
