/*
 * Builds a store whose thread is set directly, and a fake server that answers the prompts in it.
 * store() makes one server and one rig per call and adds a POST route for each prompt part. The
 * two query methods look at the newest pair, so a test that makes a second store can no longer ask
 * about the first.
 */
#include "PromptFixture.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>

#include "model/Message.h"
#include "store/StoreChats.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

QJsonObject placed(const QVariant& part)
{
    QJsonObject json = QJsonObject::fromVariantMap(part.toMap());
    // These two overwrite whatever the test gave, so each part is a prompt at position 0.
    json.insert("type", "prompt");
    json.insert("at", 0);
    return json;
}

} // namespace

OstrelStore* PromptFixture::store(const QVariantList& parts, int count, int at)
{
    auto server = std::make_unique<FakeServer>();
    auto rig = std::make_unique<StoreRig>(server->url());
    QList<Message> thread;
    for (int i = 0; i < count; ++i) {
        // With `count` 3 and `at` 1 the ids are m0, mp, m2 and the seqs 1, 2, 3. An `at` outside
        // the thread gives filler replies alone and no prompt routes.
        QJsonObject json = messageJson(i == at ? QStringLiteral("mp") : QStringLiteral("m%1").arg(i),
                                       QStringLiteral("a1"), i + 1,
                                       QStringLiteral("Reply %1.\n\nA few words to give the row some height.").arg(i),
                                       QStringLiteral("agent"));
        if (i == at) {
            QJsonArray list;
            for (const QVariant& part : parts) {
                list.append(placed(part));
                const QJsonObject prompt = placed(part);
                const QByteArray path = "/api/messages/mp/prompts/" + prompt.value("id").toString().toUtf8();
                // The prompt is captured by value because the handler runs after this loop's copy
                // is gone. Each request starts from that same unanswered prompt, so a second
                // answer does not build on the first.
                server->route("POST", path, [prompt](const RecordedRequest& request) {
                    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                    QJsonObject out = prompt;
                    if (body.value("dismiss").toBool()) {
                        out.insert("state", "dismissed");
                    } else {
                        // A server keeps a secret to itself and says only that it was given.
                        QJsonObject answers = body.value("answers").toObject();
                        for (const QJsonValue& q : prompt.value("questions").toArray()) {
                            const QString id = q.toObject().value("id").toString();
                            // Only a secret that was really answered is replaced; one left out of
                            // the request stays absent from the reply.
                            if (q.toObject().value("secret").toBool() && answers.contains(id))
                                answers.insert(id, QJsonObject{{"options", QJsonArray{}}, {"secret", true}});
                        }
                        out.insert("state", "answered");
                        out.insert("answers", answers);
                    }
                    return FakeReply::json(200, bytes(QJsonObject{{"part", out}}));
                });
            }
            json.insert("parts", list);
        }
        thread.append(Message::fromJson(json).value());
    }
    rig->store->chats()->setThread(QStringLiteral("a1"), thread, false);
    OstrelStore* made = rig->store.get();
    // The rig owns the store: the views' garbage collector must not.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    // Moving the pointers leaves the objects where they are, so `made` stays valid. The rigs are
    // declared after the servers and so are destroyed first, each store before the server it talks
    // to.
    m_servers.push_back(std::move(server));
    m_rigs.push_back(std::move(rig));
    return made;
}

QStringList PromptFixture::answerBodies() const
{
    QStringList out;
    if (m_servers.empty())
        return out;
    for (const RecordedRequest& r : m_servers.back()->requests()) {
        // Dismissals are posted to the same path, so their bodies are listed too.
        if (r.method == "POST" && r.path().startsWith("/api/messages/mp/prompts/"))
            out.append(QString::fromUtf8(r.body));
    }
    return out;
}

bool PromptFixture::preferencesHold(const QString& text) const
{
    if (m_rigs.empty())
        return false;
    // Changes still in memory must reach the disk first, or the search would miss them.
    m_rigs.back()->defaults->flush();
    QDirIterator files(m_rigs.back()->folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}
