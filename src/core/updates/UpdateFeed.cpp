/*
 * Turns the feed's XML into a list of releases, picks the one to offer and judges which addresses
 * may be fetched. parse walks the element tree and collects the items that have everything an
 * update needs; choose then filters such a list by build and channel. Neither step applies
 * isAllowedAddress to the addresses it passes on, so that question is left to the caller.
 */
#include "updates/UpdateFeed.h"

#include <QXmlStreamReader>

namespace ostrel::updatefeed {

namespace {

// Refuses relative addresses, which have no scheme, but lets any scheme through.
std::optional<QUrl> readAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// One <item>; the reader stands on its start element.
std::optional<UpdateItem> readItem(QXmlStreamReader& xml)
{
    // A repeated version, build or package replaces the earlier one together with its flag, so a
    // bad later copy drops the whole item.
    UpdateItem item;
    bool haveVersion = false;
    bool haveBuild = false;
    bool havePackage = false;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"version") {
            // readElementText raises a reader error when it meets a child element, and parse then
            // refuses the whole feed, not just this item.
            item.displayVersion = xml.readElementText().trimmed();
            haveVersion = !item.displayVersion.isEmpty();
        } else if (name == u"build") {
            bool ok = false;
            item.build = xml.readElementText().trimmed().toLongLong(&ok);
            haveBuild = ok && item.build > 0;
        } else if (name == u"channel") {
            const QString channel = xml.readElementText().trimmed();
            if (!channel.isEmpty())
                item.channel = channel;
        } else if (name == u"notes") {
            item.notesURL = readAddress(xml.readElementText());
        } else if (name == u"link") {
            item.infoURL = readAddress(xml.readElementText());
        } else if (name == u"package") {
            const auto attributes = xml.attributes();
            const auto url = readAddress(attributes.value(QStringLiteral("url")).toString());
            bool lengthOk = false;
            item.length = attributes.value(QStringLiteral("length")).toLongLong(&lengthOk);
            const QByteArray signature = QByteArray::fromBase64(attributes.value(QStringLiteral("signature")).toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            // An Ed25519 signature is 64 bytes; base64 that does not decode gives an empty array
            // and fails the same test.
            havePackage = url && lengthOk && item.length > 0 && signature.size() == 64;
            if (url)
                item.packageURL = *url;
            item.signature = signature;
            // Moves on to the package's end tag; otherwise the loop would take that tag for the
            // end of the item and miss later children.
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!haveVersion || !haveBuild || !havePackage)
        return std::nullopt;
    return item;
}

// Descends into elements it does not know, so items are found at any depth and under any root
// name.
void readItems(QXmlStreamReader& xml, QList<UpdateItem>& items)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == u"item") {
            if (auto item = readItem(xml))
                items.append(std::move(*item));
        } else {
            readItems(xml, items);
        }
    }
}

} // namespace

Result<QList<UpdateItem>, QString> parse(const QByteArray& document)
{
    if (document.size() > maxFeedBytes)
        return QStringLiteral("The update feed is too large.");
    QXmlStreamReader xml(document);
    QList<UpdateItem> items;
    // Reading stops at the end of the root element: reading on would run
    // off the end of the document.
    if (xml.readNextStartElement())
        readItems(xml, items);
    // Checked after the walk because an error merely ends the loops; items read before the broken
    // spot are discarded too.
    if (xml.hasError())
        return QStringLiteral("The update feed could not be read.");
    return items;
}

std::optional<UpdateItem> choose(const QList<UpdateItem>& items, const QSet<QString>& allowedChannels,
                                 qint64 currentBuild)
{
    std::optional<UpdateItem> best;
    for (const UpdateItem& item : items) {
        if (item.build <= currentBuild)
            continue;
        if (item.channel && !allowedChannels.contains(*item.channel))
            continue;
        // Strictly greater, so of two items with the same build the first in the feed wins.
        if (!best || item.build > best->build)
            best = item;
    }
    return best;
}

bool isAllowedAddress(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 host without its brackets, hence the bare form.
    return host == u"127.0.0.1" || host == u"localhost" || host == u"::1";
}

bool isAllowedAddress(const QString& text)
{
    const QString scheme = text.section(u':', 0, 0);
    if (scheme != u"https" && scheme != u"http")
        return false;
    return isAllowedAddress(QUrl(text, QUrl::StrictMode));
}

} // namespace ostrel::updatefeed
