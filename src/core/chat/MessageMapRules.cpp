/*
 * Builds the marks of the message map and works out where they stand and how they look.
 * `userMessageSources` gathers raw texts in one pass, and `markAt` later turns a single entry into
 * a finished mark, asking the preview cache only then. The geometry functions keep no state and
 * work on plain numbers, with -1 as the answer when no mark fits.
 */
#include "chat/MessageMapRules.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "chat/PreviewCache.h"

namespace ostrel::messagemap {

MapSources userMessageSources(const QList<Message>& messages)
{
    MapSources sources;
    // Mostly the user and an agent take turns.
    sources.marks.reserve(size_t(messages.size()) / 2 + 1);
    sources.replies.reserve(size_t(messages.size()) / 2 + 1);
    // Replies are stored in one run per mark. User, agent, agent, user, agent gives marks with
    // first reply 0 and count 2, then first reply 2 and count 1. Agent messages before the first
    // user message are left out, and other roles are skipped without ending a run.
    for (const Message& message : messages) {
        if (message.role == MessageRole::user) {
            sources.marks.push_back({{message.id, message.text}, message.createdAt, message.attachments.size(),
                                     qsizetype(sources.replies.size()), 0});
        } else if (message.role == MessageRole::agent && !sources.marks.empty()) {
            sources.replies.push_back({message.id, message.text});
            ++sources.marks.back().replyCount;
        }
    }
    return sources;
}

MapMark markAt(const MapSources& sources, qsizetype index, PreviewCache& previews)
{
    const MapSources::Mark& source = sources.marks.at(size_t(index));
    MapMark mark;
    mark.id = source.sent.id;
    mark.text = previews.preview(source.sent.id, source.sent.text);
    // A message without previewable text is named by its attachments, as "1 file" or "2 files".
    if (mark.text.isEmpty())
        mark.text = QStringLiteral("%1 file%2").arg(source.files).arg(source.files == 1 ? "" : "s");
    mark.sentAt = source.sentAt;
    mark.reply = replyOf(sources, index, previews);
    return mark;
}

QString replyOf(const MapSources& sources, qsizetype index, PreviewCache& previews)
{
    const MapSources::Mark& source = sources.marks.at(size_t(index));
    QString reply;
    // Stops at the first reply with a preview, so later ones are not asked for.
    for (qsizetype i = source.firstReply; i < source.firstReply + source.replyCount && reply.isEmpty(); ++i)
        reply = previews.preview(sources.replies.at(size_t(i)).id, sources.replies.at(size_t(i)).text);
    return reply;
}

bool sameMark(const MapSources& a, const MapSources& b, qsizetype index, PreviewCache& previews)
{
    const MapSources::Mark& x = a.marks.at(size_t(index));
    const MapSources::Mark& y = b.marks.at(size_t(index));
    const auto replies = [](const MapSources& sources, const MapSources::Mark& mark) {
        return std::span(sources.replies.data() + mark.firstReply, size_t(mark.replyCount));
    };
    // `firstReply` is not compared, since the same replies may sit at different offsets in the
    // two. Where sources differ the finished marks decide: text added beyond what a preview shows
    // leaves the mark the same.
    if (x.sent == y.sent && x.sentAt == y.sentAt && x.files == y.files
        && std::ranges::equal(replies(a, x), replies(b, y)))
        return true;
    return markAt(a, index, previews) == markAt(b, index, previews);
}

QList<MapMark> userMessageMarks(const QList<Message>& messages, PreviewCache& previews)
{
    return marksOf(userMessageSources(messages), previews);
}

QList<MapMark> marksOf(const MapSources& sources, PreviewCache& previews)
{
    QList<MapMark> marks;
    marks.reserve(qsizetype(sources.marks.size()));
    for (qsizetype i = 0; i < qsizetype(sources.marks.size()); ++i)
        marks.append(markAt(sources, i, previews));
    return marks;
}

double spacing(double height, qsizetype count, double pitch)
{
    if (count <= 0)
        return pitch;
    // With height 600 and pitch 12, ten marks could have 42 each and get 12, while a hundred get
    // 4.2.
    return std::min(height * 0.7 / double(count), pitch);
}

int indexAt(double y, double spacing, qsizetype count)
{
    // Written as a negation so that a NaN spacing is refused too.
    if (count <= 0 || !(spacing > 0))
        return -1;
    // Clamping happens before the conversion to int, which a huge value would not survive. With
    // spacing 12 and ten marks, y 25 gives 2, y -5 gives 0 and y 500 gives 9.
    const double raw = std::trunc(y / spacing);
    return int(std::clamp(raw, 0.0, double(count - 1)));
}

MapMarkLook markLook(bool expanded, bool active, bool current)
{
    if (expanded) {
        // Active is tested before current, so a mark that is both looks active; a collapsed map
        // ignores active.
        if (active)
            return {MapMarkLook::ink, 16, 2, 1};
        if (current)
            return {MapMarkLook::muted, 13, 2, 1};
        return {MapMarkLook::faint, 8, 2, 1};
    }
    if (current)
        return {MapMarkLook::muted, 3, 3, 1};
    return {MapMarkLook::faint, 3, 3, 0.6};
}

double markTop(double spacing, double markHeight)
{
    // Parity is taken from the whole part of the length. A row of 12 and a mark of 3 give 6 - 2 =
    // 4.
    const auto middle = [](double length) { return int(length) % 2 != 0 ? (length + 1) / 2 : length / 2; };
    return middle(spacing) - middle(markHeight);
}

int adjusted(int currentIndex, qsizetype count, int step)
{
    // Without a valid current mark, stepping starts from the last one: of five marks, step -1
    // lands on 3. With no marks every step gives -1.
    const int from = currentIndex >= 0 && currentIndex < count ? currentIndex : int(count) - 1;
    const int to = from + step;
    return to >= 0 && to < count ? to : -1;
}

} // namespace ostrel::messagemap
