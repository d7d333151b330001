#pragma once
// The release feed the app updater reads: an XML document of `item`
// elements, each one release of the app:
//
//   <feed>
//     <item>
//       <version>1.4</version>            the version people read
//       <build>141</build>                a whole number that grows with every release
//       <channel>beta</channel>           optional; none is a stable release
//       <notes>https://…</notes>          optional release notes address
//       <link>https://…</link>            optional information address
//       <package url="https://…/ostrel_1.4_amd64.deb" length="48213"
//                signature="<base64 of the package's Ed25519 signature>"/>
//     </item>
//   </feed>
//
// Items that lack something the updater needs are skipped; anything else in
// the document is ignored, a public key included: packages are checked only
// against the key built into the app.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include "common/Result.h"

namespace ostrel {

struct UpdateItem {
    QString displayVersion;
    qint64 build = 0;
    std::optional<QString> channel;
    std::optional<QUrl> notesURL;
    std::optional<QUrl> infoURL;
    QUrl packageURL;
    qint64 length = 0;
    QByteArray signature; // 64 bytes
    bool operator==(const UpdateItem&) const = default;
};

namespace updatefeed {

// Longest feed document read, and largest package accepted.
constexpr qint64 maxFeedBytes = 1024 * 1024;
constexpr qint64 maxPackageBytes = qint64(512) * 1024 * 1024;

// The feed's usable items, or the sentence of why the document is unreadable.
Result<QList<UpdateItem>, QString> parse(const QByteArray& document);

// The newest item above `currentBuild` that the channels allow (stable
// items reach every channel); none when there is no such item.
std::optional<UpdateItem> choose(const QList<UpdateItem>& items, const QSet<QString>& allowedChannels,
                                 qint64 currentBuild);

// An address the updater may fetch from: https, or http to this computer.
// The comparison is exact and case-sensitive.
bool isAllowedAddress(const QUrl& url);
// The same for an address as written: a scheme in capitals is refused too
// (a parsed address no longer shows it).
bool isAllowedAddress(const QString& text);

} // namespace updatefeed

} // namespace ostrel
