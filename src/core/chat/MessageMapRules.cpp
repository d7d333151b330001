#include "chat/MessageMapRules.h"

#include <algorithm>
#include <cmath>

#include "chat/PreviewCache.h"

namespace ostrel::messagemap {

QList<MapMark> userMessageMarks(const QList<Message>& messages, PreviewCache& previews)
{
    QList<MapMark> marks;
    for (const Message& message : messages) {
        if (message.role == MessageRole::user) {
            MapMark mark;
            mark.id = message.id;
            mark.text = previews.preview(message);
            if (mark.text.isEmpty()) {
                const qsizetype n = message.attachments.size();
                mark.text = QStringLiteral("%1 file%2").arg(n).arg(n == 1 ? "" : "s");
            }
            mark.sentAt = message.createdAt;
            marks.append(std::move(mark));
        } else if (message.role == MessageRole::agent && !marks.isEmpty() && marks.last().reply.isEmpty()) {
            marks.last().reply = previews.preview(message);
        }
    }
    return marks;
}

double spacing(double height, qsizetype count, double pitch)
{
    if (count <= 0)
        return pitch;
    return std::min(height * 0.7 / double(count), pitch);
}

int indexAt(double y, double spacing, qsizetype count)
{
    if (count <= 0 || !(spacing > 0))
        return -1;
    const double raw = std::trunc(y / spacing);
    return int(std::clamp(raw, 0.0, double(count - 1)));
}

MapMarkLook markLook(bool expanded, bool active, bool current)
{
    if (expanded) {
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
    const auto middle = [](double length) { return int(length) % 2 != 0 ? (length + 1) / 2 : length / 2; };
    return middle(spacing) - middle(markHeight);
}

int adjusted(int currentIndex, qsizetype count, int step)
{
    const int from = currentIndex >= 0 && currentIndex < count ? currentIndex : int(count) - 1;
    const int to = from + step;
    return to >= 0 && to < count ? to : -1;
}

} // namespace ostrel::messagemap
