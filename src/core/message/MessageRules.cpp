/*
 * Answers the views by passing each question to the function that holds the rule. It adds what the
 * views do not supply: the current UTC time and the calendar settings, read anew at each call, so
 * the same arguments can give another text later. Entry kinds go out as plain ints, which works
 * only while the enums declared here number their values like the C++ ones. Heading styles are the
 * one mapping decided in place.
 */
#include "message/MessageRules.h"

#include "message/TextMatch.h"

#include "message/InternalLinks.h"
#include "settings/LaunchGuard.h"

namespace ostrel {

// Each assert compares the last value of a pair, such as File and file, both 3, so a value added
// on one side alone stops the build. Two values swapped on one side would leave the last number as
// it is, so keep the order the same by hand.
static_assert(int(MessageRules::AttachmentEntry::File) == int(partrules::AttachmentEntry::file));
static_assert(int(MessageRules::MediaEntry::Attachment) == int(partrules::MediaEntry::attachment));
static_assert(int(MessageRules::BlockKind::Rule) == int(MarkdownBlock::Kind::rule));
static_assert(int(MessageRules::PartType::Media) == int(Part::Type::media));

MessageRules::MessageRules(QObject* parent)
    : QObject(parent)
{
}

MessageRowLayout MessageRules::rowLayout(const Message& message, const Agent& agent, const RowActions& actions,
                                         const QList<Agent>& agents, const QString& leadAgentID,
                                         bool confirming) const
{
    return MessageRowLayout::make(message, agent, actions, agents, leadAgentID, confirming);
}

ActivityLayout MessageRules::activity(const Message& message, bool open) const
{
    return ActivityLayout::make(message, open);
}

QString MessageRules::spinnerFrame(double elapsedSeconds, bool reduceMotion) const
{
    return braillespinner::frame(elapsedSeconds, reduceMotion);
}

bool MessageRules::spinnerRunning(bool reduceMotion, bool onScreen, bool windowShown, bool paneCovered,
                                  bool appInBackground) const
{
    return braillespinner::running(reduceMotion, onScreen, windowShown, paneCovered, appInBackground);
}

SessionMarkLayout MessageRules::sessionMark(const Message& message, const QString& agentName, bool open,
                                            bool matched) const
{
    // The time is taken once, at this call; a view has to ask again to get a mark made for a later
    // time.
    return SessionMarkLayout::make(message, agentName, open, matched, QDateTime::currentDateTimeUtc(),
                                   CalendarSettings::current());
}

bool MessageRules::matchesSearch(const QString& query, const QString& text) const
{
    return textmatch::textMatchesSearch(query, text);
}

QString MessageRules::sentAtText(const QString& iso) const
{
    return relativeTimeText(iso, QDateTime::currentDateTimeUtc(), CalendarSettings::current());
}

QString MessageRules::fullDateText(const QString& iso) const
{
    return fullDateTimeText(iso, CalendarSettings::current());
}

PeerFold MessageRules::peerFold(bool collapsible, const QString& text, bool matches, bool open) const
{
    return partrules::peerFold(collapsible, text, matches, open);
}

int MessageRules::attachmentEntry(const FileAttachment& file, bool hasClient) const
{
    // The view compares this number with the AttachmentEntry declared in this class, though it
    // comes from the enum in partrules.
    return int(partrules::attachmentEntry(file, hasClient));
}

CardLayout MessageRules::card(const CardPart& card, bool hasClient) const
{
    return partrules::cardLayout(card, hasClient);
}

MediaLayout MessageRules::media(const MediaPart& media, bool hasClient) const
{
    return partrules::mediaLayout(media, hasClient);
}

QString MessageRules::codePartLabel(const CodePart& part) const
{
    return partrules::codeLabel(part.title, part.language);
}

QString MessageRules::codeBlockLabel(const MarkdownBlock& block) const
{
    // A markdown block passes no title, so the label comes from its language or the general
    // fallback.
    return partrules::codeLabel(std::nullopt, block.language);
}

PaneFont::Style MessageRules::headingStyle(int level) const
{
    // Levels below 1 count as 1, and everything from 3 up shares Headline, so no level is out of
    // range.
    if (level <= 1)
        return PaneFont::Style::Title2;
    if (level == 2)
        return PaneFont::Style::Title3;
    return PaneFont::Style::Headline;
}

QString MessageRules::sizeText(qint64 bytes) const
{
    return byteCountText(bytes);
}

} // namespace ostrel

namespace ostrel {

QUrl MessageRules::pictureLink(const QUrl& address, const QString& name) const
{
    // The fully encoded form keeps percent escapes such as %20, so the address stays plain ASCII
    // inside the link.
    return internallinks::makePictureURL(address.toString(QUrl::FullyEncoded), name);
}

bool MessageRules::playersAllowed() const
{
    return LaunchGuard::current().isNormal();
}

} // namespace ostrel
