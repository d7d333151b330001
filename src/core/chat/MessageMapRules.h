#pragma once
// The message map beside a chat: one mark per message the user sent, with
// its one-line preview and the start of the agent's reply, and the geometry
// of the strip (how far apart the marks stand, which mark lies under the
// pointer, how each mark is drawn). Pure; main thread for the marks (they
// read the given preview cache), any thread for the geometry.

#include <optional>
#include <vector>

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Message.h"

namespace ostrel {

struct MapMark {
    Q_GADGET
    QML_VALUE_TYPE(mapMark)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString sentAt MEMBER sentAt)
    Q_PROPERTY(QString reply MEMBER reply)

public:
    QString id;
    QString text;
    QString sentAt;
    QString reply; // empty until an agent reply with a preview follows
    bool operator==(const MapMark&) const = default;
};

// How one mark is drawn.
struct MapMarkLook {
    Q_GADGET
    QML_VALUE_TYPE(mapMarkLook)
    Q_PROPERTY(int tone MEMBER tone)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double opacity MEMBER opacity)

public:
    enum Tone { ink, muted, faint };
    int tone = faint;
    double width = 3;
    double height = 3;
    double opacity = 0.6;
    bool operator==(const MapMarkLook&) const = default;
};

// What the marks of a thread are made from. A mark's preview and reply
// are made only when the mark is read (`markAt`): a long chat has thousands
// of marks and shows one card at a time.
struct MapSources {
    struct Text {
        QString id;
        QString text;
        bool operator==(const Text&) const = default;
    };
    struct Mark {
        Text sent;
        QString sentAt;
        qsizetype files = 0;
        // The agent messages that follow it, up to the next mark, in `replies`.
        qsizetype firstReply = 0;
        qsizetype replyCount = 0;
    };
    std::vector<Mark> marks;
    std::vector<Text> replies;
};

class PreviewCache;

namespace messagemap {

MapSources userMessageSources(const QList<Message>& messages);
// The mark at `index` of `sources` (which must hold it), with its preview
// and the first agent reply after it that has one, through `previews`.
MapMark markAt(const MapSources& sources, qsizetype index, PreviewCache& previews);
// The preview of the first agent reply after the mark at `index` that has
// one; empty without such a reply.
QString replyOf(const MapSources& sources, qsizetype index, PreviewCache& previews);
// Whether the mark at `index` reads the same in both: compared on what the
// marks are made from, and made only where that differs.
bool sameMark(const MapSources& a, const MapSources& b, qsizetype index, PreviewCache& previews);
// Every mark of `sources`, their previews through `previews`.
QList<MapMark> marksOf(const MapSources& sources, PreviewCache& previews);
// The marks of the user's messages, their previews through `previews`.
QList<MapMark> userMessageMarks(const QList<Message>& messages, PreviewCache& previews);

// The distance between marks in a map `height` high: at most seven tenths of
// the height for all marks, never more than `pitch`.
double spacing(double height, qsizetype count, double pitch);
// The mark under a pointer `y` below the top of the column; -1 without marks
// or spacing.
int indexAt(double y, double spacing, qsizetype count);
MapMarkLook markLook(bool expanded, bool active, bool current);
// Where a mark `markHeight` high stands below the top of its row `spacing`
// high: centred the way the views centre an item on its parent, which puts
// the middle of an odd whole-pixel height half a pixel lower.
double markTop(double spacing, double markHeight);
// The mark an accessibility step lands on, or -1 when it leaves the map.
int adjusted(int currentIndex, qsizetype count, int step);

} // namespace messagemap

} // namespace ostrel
