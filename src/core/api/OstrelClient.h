#pragma once
// The HTTP client of one Ostrel server.
//
// Owned by a store (or made for a moment to probe an address); main thread.
// It holds the server's base address, the paired device's session when there
// is one, and two network access managers: one for ordinary requests and
// uploads, one for the event stream. Nothing in it changes after it is made.
// Destroying it aborts every request still in flight: their callers get an
// OperationCanceledError failure.
//
// Every request has one shape: base address + "/api" + path, a 60-second
// idle time-out (uploads 300), a JSON body with "Content-Type:
// application/json" when it has one, sent through performAuthorized and read
// with decodeReply. An endpoint function is a few lines:
//
//   QCoro::Task<Result<Agent, OstrelError>> OstrelClient::fetchAgent(QString agentId) const
//   {
//       auto path = apiPath(u"/agents/%1", {agentId});
//       if (!path)
//           co_return path.error();
//       co_return co_await send<Agent>(ApiRequest::get(*path));
//   }
//
// The endpoint functions below are that shape, one per request of the API;
// the settings setters make the client the store's SettingsWriting.
//
// Coroutines here take their arguments by value and touch `this` only before
// their first suspension, so a caller may drop the client while they wait.

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "api/ApiTask.h"
#include "api/ApiPath.h"
#include "api/ApiRequest.h"
#include "api/EndpointRecords.h"
#include "api/EventStream.h"
#include "api/OstrelError.h"
#include "api/OutgoingFile.h"
#include "api/Replies.h"
#include "api/SettingsWriting.h"
#include "common/Json.h"
#include "common/Result.h"
#include "model/Agent.h"
#include "model/AgentDraft.h"
#include "model/AgentRuntime.h"
#include "model/FileAttachment.h"
#include "model/HealthStatus.h"
#include "model/Message.h"
#include "model/NetworkInfo.h"
#include "model/Parts.h"
#include "model/PushStatus.h"
#include "model/RelativeFilesTypes.h"
#include "model/SecretInfo.h"
#include "model/ServerSettings.h"
#include "model/ServerState.h"
#include "model/Storage.h"
#include "model/Usage.h"
#include "model/WorkspaceRecords.h"

class QNetworkAccessManager;

namespace ostrel {

class DeviceSession;

class OstrelClient : public QObject, public SettingsWriting {
    Q_OBJECT
public:
    // `device` is kept only when it was paired with exactly this base address
    // (compared as absolute text); a session paired elsewhere is never used.
    explicit OstrelClient(QUrl baseURL, std::shared_ptr<DeviceSession> device = {}, QObject* parent = nullptr);
    ~OstrelClient() override;

    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<DeviceSession>& device() const { return m_device; }

    // Sends `request` and gives the whole reply, whatever its status. With a
    // device session: its bearer token, redirects only within the same
    // scheme, host and port, and after a 401 one renewal naming the rejected
    // token and one resend. Fails only below HTTP (token, network, time-out,
    // cancellation) or for an address that cannot be made.
    QCoro::Task<Result<HttpResponse, OstrelError>> performAuthorized(ApiRequest request) const;

    // Reads a 2xx reply as R; any other status gives the server's error.
    template <json::Decodable R>
    static Result<R, OstrelError> decodeReply(const HttpResponse& response)
    {
        if (response.status >= 200 && response.status <= 299) {
            auto decoded = json::decode<R>(response.body);
            if (!decoded)
                return OstrelError::notUnderstood();
            return std::move(decoded).value();
        }
        return OstrelError::fromFailedResponse(response.status, response.body);
    }

    // performAuthorized, then decodeReply.
    template <json::Decodable R>
    QCoro::Task<Result<R, OstrelError>> send(ApiRequest request) const
    {
        auto response = co_await performAuthorized(std::move(request));
        if (!response)
            co_return response.error();
        co_return decodeReply<R>(*response);
    }

    // Opens the server's event stream; see EventStream.
    std::unique_ptr<EventStream> events() const;

    // Uploads one file to the agent's chat and gives the server's record of it.
    QCoro::Task<Result<FileAttachment, OstrelError>> uploadAttachment(QString agentId, OutgoingFile file) const;

    // ---- addresses (no network) ----

    // A base address (scheme, host, port) from what a user typed, or none.
    static std::optional<QUrl> normalizeAddress(const QString& text);
    // The same server on the next port (the Workspace's usual address), or none.
    static std::optional<QString> nextPortAddress(const QString& text);
    // scheme + "://" + host (+ ":" + port), no trailing "/".
    static QString absoluteText(const QUrl& url);
    // Whether the address names this machine: 127.0.0.1, localhost or ::1.
    static bool isLoopback(const QUrl& url);
    // The path of the event stream under "/api": servers on this machine
    // also get the looks that agents ask for.
    static QString eventsPath(const QUrl& baseURL);
    // Where an attachment's content and a background image are loaded from;
    // none for an id or name that cannot be one path segment.
    std::optional<QUrl> attachmentURL(const QString& attachmentId) const;
    std::optional<QUrl> backgroundImageURL(const QString& name) const;
    // "/secrets/" + the name as one percent-encoded path segment.
    static Result<QString, OstrelError> secretPath(const QString& name);

    // ---- endpoints ----
    //
    // One request each; ids go into the path as single percent-encoded
    // segments, and an empty, "." or ".." id fails before anything is sent.
    // A reply whose content is not used is still read: it must be JSON.
    //
    // Trap: g++ 12 rejects a braced QJsonObject{{...}} written inside a
    // co_await expression ("array used as initializer"); build the body in a
    // local first.

    // A JSON object body, sent with `method` to `path` (ids already encoded),
    // the reply read as R; R = Ignored when the answer is not used.
    template <json::Decodable R>
    ApiTask<R> sendJSON(const char* method, QString path, QJsonObject body) const
    {
        return send<R>(ApiRequest::json(method, std::move(path), body));
    }

    // Chats and messages (OstrelClientChats.cpp).
    ApiTask<AppInfo> fetchState() const;
    // `since` wins over `before`; neither gives the newest page.
    ApiTask<MessagePage> fetchMessages(QString agentId, std::optional<qint64> before,
                                       std::optional<qint64> since) const;
    ApiTask<QList<SearchMatch>> searchMessages(QString agentId, QString query) const;
    ApiTask<Message> startNewSession(QString agentId, bool notes) const;
    // `edit`: the message comes back to the composer to be changed.
    ApiTask<Message> cancelMessage(QString messageId, bool edit) const;
    ApiTask<Ignored> sendMessageNow(QString messageId) const;
    ApiTask<Ignored> resendMessage(QString messageId) const;
    ApiTask<Ignored> retryMessage(QString messageId) const;
    // Answers a prompt; none dismisses it (an empty map is still an answer).
    ApiTask<PlacedPart> answerPrompt(QString messageId, QString promptId,
                                     std::optional<PromptAnswers> answers) const;
    ApiTask<Ignored> clearChat(QString agentId) const;
    ApiTask<Ignored> deleteAttachment(QString attachmentId) const;
    // Posts a message. `attachments` are the server ids of the files that
    // finished uploading, in order. The answer is read but the thread
    // changes only through the server's events.
    ApiTask<Message> sendMessage(QString agentId, QString text, QList<QString> attachments, bool queue,
                                 std::optional<Quote> quote) const;
    ApiTask<Ignored> stopAgent(QString agentId) const;
    // The body of sendMessage. Bullets "• " that open a line become "- ".
    static QJsonObject messageBody(const QString& text, const QList<QString>& attachments, bool queue,
                                   const std::optional<Quote>& quote);

    // Agents (OstrelClientAgents.cpp).
    ApiTask<NewAgent> createAgent(AgentDraft draft) const;
    // Sends the draft's name and settings; an agent's kind never changes.
    ApiTask<Agent> updateAgent(QString agentId, AgentDraft draft) const;
    ApiTask<Agent> setLookAccess(QString agentId, LookAccess access) const;
    ApiTask<Ignored> deleteAgent(QString agentId) const;
    ApiTask<CheckResult> fetchModels(QString agentId) const;
    // None when the server reports no runtime for the agent.
    ApiTask<std::optional<RuntimeVersion>> fetchRuntime(QString agentId, bool refresh) const;
    ApiTask<RuntimeUpdate> updateRuntime(QString agentId) const;
    ApiTask<Ignored> orderAgents(QList<QString> ids) const;
    ApiTask<Ignored> setLeadAgent(QString agentId) const;

    // Server settings, one at a time (OstrelClientSettings.cpp).
    Saved setTheme(ThemeName theme) const override;
    Saved setAppearance(Appearance appearance) const override;
    Saved setUIFont(UIFontChoice font) const override;
    Saved setWrapCode(bool wrap) const override;
    Saved setShowRunsOn(bool show) const override;
    Saved setCursorUsage(bool read) const override;
    Saved setWorkspaceUpdates(WorkspaceUpdates updates) const override;
    Saved setFontSizes(FontSizes sizes) const override;
    Saved setUpdateChannel(UpdateChannel channel) const override;
    Saved setCustomTheme(CustomTheme theme) const override;
    Saved setPaneEffects(BackgroundPane pane, PaneEffects effects) const override;
    // At most kMaxBackgroundBytes, and not empty; sent as it is.
    Saved setBackground(std::optional<QByteArray> image) const override;
    Saved setShortcuts(ShortcutOverrides shortcuts) const override;
    static constexpr qsizetype kMaxBackgroundBytes = 10 * 1024 * 1024;

    // Storage, secrets, usage, Health, push, network, presence and server
    // updates (OstrelClientServerData.cpp).
    ApiTask<StorageInfo> fetchStorage(qint64 days) const;
    ApiTask<PruneResult> pruneStorage(qint64 days) const;
    ApiTask<QList<SecretInfo>> fetchSecrets() const;
    // Without a description the key is left out, so the server keeps its own.
    ApiTask<SecretInfo> saveSecret(QString name, QString value, std::optional<QString> description) const;
    ApiTask<Ignored> deleteSecret(QString name) const;
    // `refresh`: the server reads every runtime's usage again first.
    ApiTask<UsageReport> fetchUsage(bool refresh) const;
    ApiTask<HealthStatus> fetchHealth() const;
    ApiTask<HealthStatus> deleteHealthData() const;
    ApiTask<PushStatus> fetchPush() const;
    ApiTask<PushStatus> setPushPreviews(bool previews) const;
    ApiTask<PushStatus> setPushKey(QString keyId, QString teamId, QString key) const;
    ApiTask<PushStatus> removePushKey() const;
    ApiTask<PushStatus> removePushDevice(QString deviceId) const;
    ApiTask<PushTestReply> sendTestPush() const;
    ApiTask<NetworkInfo> fetchNetwork() const;
    // An absent address is sent as null: the server forgets it.
    ApiTask<NetworkInfo> setNetwork(std::optional<QString> publicUrl, std::optional<QString> workspacePublicUrl) const;
    ApiTask<Ignored> reportPresence() const;
    ApiTask<UpdateInfo> checkServerUpdate() const;

    // The Workspace and files on the server's machine (OstrelClientWorkspace.cpp).
    ApiTask<QList<Commit>> fetchWorkspaceHistory() const;
    // The diff of one version.
    ApiTask<QString> fetchWorkspaceVersion(QString hash) const;
    ApiTask<Ignored> restoreWorkspace(QString hash) const;
    ApiTask<WorkspaceLogs> fetchWorkspaceLogs() const;
    // The kinds of the paths the server found; paths it leaves out are absent.
    ApiTask<QMap<QString, RelativeFilesKind>> checkFiles(QList<QString> paths) const;
    ApiTask<RelativeFilesPreviewable> fetchPreviewableFiles(QString messageId, QList<QString> paths) const;
    ApiTask<Ignored> openFile(RelativeFilesAction action, QString path) const;
    // Where a picture a message mentions by relative path is loaded from
    // (no token in it); none when the address cannot be made.
    std::optional<QUrl> fileImageURL(const QString& messageId, const QString& path) const;
    // Hands a look the server asked for back to it: the picture, or why none was drawn.
    ApiTask<Ignored> sendLookPicture(QString lookId, QByteArray png, LookAppearance appearance) const;
    ApiTask<Ignored> sendLookFailure(QString lookId, QString error) const;

private:
    Result<QUrl, OstrelError> addressOf(const QString& path) const;

    QUrl m_baseURL;
    QString m_baseText;
    std::shared_ptr<DeviceSession> m_device;
    QPointer<QNetworkAccessManager> m_session;
    QPointer<QNetworkAccessManager> m_streamSession;
};

} // namespace ostrel
