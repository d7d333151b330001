// Pairing codes as a user pastes them, and the base64url reading under them.
//
// The first byte picks the reader. A code either reads as a complete
// invitation (an id, an instance, a secret, a finite expiry, an address that
// is https or this computer) or as the "unreadable" error; its description
// never carries the secret. Base64url reads back what it wrote, and what it
// reads writes back to a text that reads the same.

#include <cmath>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "FuzzSupport.h"
#include "pairing/Base64Url.h"
#include "pairing/PairingInvitation.h"

using namespace ostrel;

namespace {

void checkCode(const QString& text)
{
    const auto read = PairingInvitation::parse(text);
    if (!read)
        return;
    const PairingInvitation& invitation = *read;
    fuzz::check(!invitation.id.isEmpty() && !invitation.instanceID.isEmpty() && !invitation.secret.isEmpty(),
                "an invitation without its id, instance or secret");
    fuzz::check(std::isfinite(invitation.expiresAt), "an invitation with an expiry that is not a time");
    fuzz::check(invitation.url.isValid() && !invitation.url.host().isEmpty(), "an invitation without a server address");
    fuzz::check(invitation.url.scheme() == QLatin1String("https") || invitation.url.scheme() == QLatin1String("http"),
                "an invitation to an address that is not the web");
    // The description may show anything but the secret: another secret
    // must not change it. (A secret as short as "v" is found in the
    // description's own words, so looking for it there proves nothing.)
    PairingInvitation other = invitation;
    other.secret += QStringLiteral("-other");
    fuzz::check(other.description() == invitation.description(), "a code's secret in its description");
}

void checkBase64(const QByteArray& bytes)
{
    const QString written = base64url::encode(bytes);
    fuzz::check(!written.contains(QLatin1Char('=')) && !written.contains(QLatin1Char('+'))
                    && !written.contains(QLatin1Char('/')),
                "base64url wrote a character outside its alphabet");
    const auto back = base64url::decode(written);
    fuzz::check(back && *back == bytes, "base64url does not read back what it wrote");

    const auto read = base64url::decode(QString::fromLatin1(bytes));
    if (read) {
        const auto again = base64url::decode(base64url::encode(*read));
        fuzz::check(again && *again == *read, "base64url's reading does not survive writing it again");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    switch (bytes[0] % 3) {
    case 0:
        checkCode(QString::fromUtf8(rest));
        break;
    case 1:
        // The code's body as JSON, so the fuzzer reaches the field checks
        // without first learning base64.
        checkCode(QStringLiteral("OSTREL1.") + base64url::encode(rest));
        break;
    default:
        checkBase64(rest);
        break;
    }
    return 0;
}
