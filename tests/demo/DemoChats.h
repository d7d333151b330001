#pragma once
// What the demo server starts with: its agents, their chats, the picture one
// reply shows and the Workspace's page. Written as the server's JSON.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ostrel::demo {

struct SeedAgent {
    QJsonObject record;
    // Each message without "id", "seq", "agentId" and "createdAt"; its
    // "minutesAgo" says when it was written.
    QList<QJsonObject> messages;
};

// In the order the rail lists them; the first is the lead.
QList<SeedAgent> seedAgents();

// The picture shown in a reply, and its attachment id.
inline const QString kPictureId = QStringLiteral("att-latency-chart");
QByteArray picturePng();

// The page the Workspace shows.
QByteArray workspacePage();

// The answer a demo agent writes to `prompt`, in markdown, and the activity
// lines it reports first (label, then detail).
QString replyText(const QString& agentName, const QString& prompt);
QList<std::pair<QString, QString>> replySteps(const QString& prompt);

} // namespace ostrel::demo
