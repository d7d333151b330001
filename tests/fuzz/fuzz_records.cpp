// The JSON decoding of every record the server sends (replies and event
// payloads) and of the records this app reads back from its own files.
//
// The first byte of the input picks the record; the rest is its JSON. A
// record that decodes and can be written must read back from what it writes
// as the same record. A message's text is also cut into its reply pieces,
// since parts place themselves in it by offsets the server chooses.

#include <concepts>
#include <cstdint>

#include <QByteArray>

#include "FuzzSupport.h"
#include "api/EndpointRecords.h"
#include "api/OstrelError.h"
#include "common/Json.h"
#include "environments/HostedFolder.h"
#include "environments/SavedEnvironment.h"
#include "model/Agent.h"
#include "model/AgentRuntime.h"
#include "model/FileAttachment.h"
#include "model/HealthStatus.h"
#include "model/Message.h"
#include "model/NetworkInfo.h"
#include "model/PairingStatus.h"
#include "model/Parts.h"
#include "model/PushStatus.h"
#include "model/RelativeFilesTypes.h"
#include "model/ReplyPieces.h"
#include "model/SecretInfo.h"
#include "model/ServerSettings.h"
#include "model/ServerState.h"
#include "model/Storage.h"
#include "model/Usage.h"
#include "model/WorkspaceRecords.h"
#include "model/DevicePairing.h"
#include "store/EventPayloads.h"
#include "model/LookRequest.h"

using namespace ostrel;

namespace {

template <class T>
void afterDecode(const T&)
{
}

template <>
void afterDecode(const Message& message)
{
    const QList<ReplyPiece> pieces = message.replyPieces();
    qsizetype partPieces = 0;
    for (const ReplyPiece& piece : pieces)
        partPieces += piece.kind() == ReplyPiece::Kind::part ? 1 : 0;
    fuzz::check(partPieces == message.parts.size(), "a part went missing from the reply pieces");
}

template <>
void afterDecode(const MessagePage& page)
{
    for (const Message& message : page.messages)
        afterDecode(message);
}

template <class T>
void decode(const QByteArray& json)
{
    auto decoded = json::decode<T>(json);
    if (!decoded)
        return;
    afterDecode(*decoded);
    if constexpr (json::Encodable<T> && std::equality_comparable<T>) {
        const QByteArray written = json::serialize(json::write(*decoded));
        auto again = json::decode<T>(written);
        fuzz::check(bool(again), "a record does not read back what it wrote");
        fuzz::check(*again == *decoded, "a record reads back as a different record");
    }
}

void failureBody(const QByteArray& json)
{
    const OstrelError error = OstrelError::fromFailedResponse(500, json);
    fuzz::check(!error.message.isEmpty(), "a failure without a sentence");
}

using Decoder = void (*)(const QByteArray&);

// New entries go at the end: the corpus picks its record by position.

constexpr Decoder kDecoders[] = {
    // replies and the records inside them
    decode<AppInfo>, decode<Agent>, decode<AgentConfig>, decode<RunsOn>, decode<ContextUse>,
    decode<Message>, decode<MessagePage>, decode<SearchMatch>, decode<Activity>, decode<Quote>,
    decode<PlacedPart>, decode<PromptPart>, decode<CardPart>, decode<CodePart>, decode<MediaPart>,
    decode<PromptQuestion>, decode<PromptOption>, decode<PromptAnswer>, decode<AnswerRule>,
    decode<FileAttachment>, decode<ServerSettings>, decode<FontSizes>, decode<CustomTheme>,
    decode<CustomPalette>, decode<PaneEffectsSet>, decode<UpdateInfo>, decode<Installed>,
    decode<ServerNotice>, decode<StorageInfo>, decode<StorageBreakdown>, decode<PruneResult>,
    decode<HealthStatus>, decode<HealthTypeInfo>, decode<PairingStatus>, decode<PairingClaim>,
    decode<SecretInfo>, decode<CheckResult>, decode<ModelOption>, decode<RuntimeVersion>,
    decode<RuntimeUpdate>, decode<UsageReport>, decode<UsageWindow>, decode<NetworkInfo>,
    decode<PushStatus>, decode<PushResult>, decode<PushTestReply>, decode<NewAgent>,
    decode<WorkspaceInfo>, decode<BackendStatus>, decode<WorkspacePageError>, decode<WorkspaceLogs>,
    decode<Commit>, decode<DevicePairing>, decode<RelativeFilesPreviewable>, failureBody,
    // event payloads of their own
    decode<AgentRef>, decode<Order>, decode<Lead>, decode<Delta>, decode<Step>, decode<PartChange>,
    decode<Removed>, decode<Cleared>, decode<Ended>, decode<LookRequest>,
    // this app's own files
    decode<SavedEnvironment>, decode<HostedFolder>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    constexpr std::size_t count = sizeof kDecoders / sizeof kDecoders[0];
    const QByteArray json(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    kDecoders[bytes[0] % count](json);
    return 0;
}
