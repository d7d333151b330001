#pragma once
// A small stand-in Ostrel server for trying the app without a real one: four
// agents of different kinds whose chats show what the app draws (markdown
// with a table and code, activity lines, a picture, a prompt with choices, a
// session mark), and an answer to every message that streams in over a few
// seconds through the event stream. Its Workspace is a second listener that
// answers with one small page. Every other request the app makes (settings,
// secrets, storage, usage, network, push, agents' settings and runtimes, the
// Workspace's history and logs, files) gets a small plausible answer, kept
// in memory where the app changes it.
//
// Built on the tests' FakeServer: it listens on 127.0.0.1 at ports the
// system picks, keeps everything in memory and forgets it when it ends.
// Nothing is authorised: it serves only this machine. Main thread only.

#include <chrono>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "support/FakeServer.h"

namespace ostrel::demo {

class DemoServer : public QObject {
    Q_OBJECT
public:
    // `pace` is the time between two streamed pieces of a reply;
    // `keepAlive`, between two comment lines on a quiet event stream.
    explicit DemoServer(std::chrono::milliseconds pace = std::chrono::milliseconds(60),
                        std::chrono::milliseconds keepAlive = test::FakeServer::kKeepAlive,
                        QObject* parent = nullptr);

    QUrl url() const { return m_api.url(); }
    QUrl workspaceURL() const;

private:
    // A reply being written: its steps, then its text a few words a tick.
    struct Reply {
        QString messageId;
        QList<QJsonObject> steps;
        QStringList pieces;
        qsizetype next = 0; // steps first, then pieces
        int pause = 0;      // ticks left before the next one
    };

    void seed();
    void addAgent(const QJsonObject& record, QList<QJsonObject> messages);
    void routeAgent(const QString& agentId);
    void routePrompt(const QString& agentId, const QString& messageId, const QString& promptId);
    void routePicture(const QString& attachmentId, const QByteArray& png);
    // DemoServerData.cpp: the routes of the settings pages and the rest.
    void routeServerData();
    void routeAgentSettings(const QString& agentId);
    void routeMessageActions();

    test::FakeReply createAgent(const test::RecordedRequest& request);
    test::FakeReply updateAgent(const QString& agentId, const test::RecordedRequest& request);
    test::FakeReply deleteAgent(const QString& agentId);
    test::FakeReply upload(const QString& agentId, const test::RecordedRequest& request);
    test::FakeReply changeSettings(const test::RecordedRequest& request);
    QJsonObject storageReport() const;
    QJsonObject usageReport() const;

    test::FakeReply state() const;
    test::FakeReply messages(const QString& agentId, const test::RecordedRequest& request) const;
    test::FakeReply search(const QString& agentId, const test::RecordedRequest& request) const;
    test::FakeReply send(const QString& agentId, const test::RecordedRequest& request);
    test::FakeReply stop(const QString& agentId);
    test::FakeReply newSession(const QString& agentId, const test::RecordedRequest& request);
    test::FakeReply clear(const QString& agentId);
    test::FakeReply answerPrompt(const QString& agentId, const QString& messageId, const QString& promptId,
                                 const test::RecordedRequest& request);

    // Queues an answer to `prompt`; it is written once the agent is free.
    void answer(const QString& agentId, const QString& prompt);
    void startNextReply(const QString& agentId);
    void tick();
    void finishReply(const QString& agentId, const QString& status);
    void setAgentState(const QString& agentId, bool busy, const QString& state);

    QJsonObject newMessage(const QString& agentId, const QString& role, const QString& text,
                           const QString& status);
    QJsonObject* findMessage(const QString& agentId, const QString& messageId);
    // Stores the message (in place of one with its id) and tells the streams.
    void putMessage(const QJsonObject& message);
    void push(const QByteArray& name, const QJsonObject& data);

    test::FakeServer m_api;
    test::FakeServer m_workspace;
    QStringList m_order; // agent ids as the rail lists them
    QString m_lead;
    QHash<QString, QJsonObject> m_agents;
    QHash<QString, QList<QJsonObject>> m_chats;   // per agent, in seq order
    QHash<QString, QStringList> m_waiting;        // per agent: prompts still to answer
    QHash<QString, Reply> m_writing;              // per agent: the reply being written
    QTimer m_ticker;
    qint64 m_lastEvent = 0;
    qint64 m_lastSeq = 0;
    qint64 m_lastId = 0;

    QJsonObject m_settings;
    QByteArray m_background; // the picture the settings name, if any
    QMap<QString, QJsonObject> m_secrets; // by name
    QJsonObject m_network;
    QJsonObject m_push;
    struct Upload {
        QString agentId;
        QString type;
        QByteArray data;
    };
    QHash<QString, Upload> m_uploads; // by attachment id
    int m_lastUpload = 0;
};

} // namespace ostrel::demo
