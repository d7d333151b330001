#pragma once
// The chat pane's rules: which slice of a thread the list shows (the message
// window), where the list stands against its end, how search results are
// stepped through, where to scroll to approach a row that is not laid out
// and to show a jumped-to or held row,
// which row actions a message offers, which mark of the message map is
// current, and the texts of an empty chat. Pure; any thread.

#include <optional>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "message/MessageRowLayout.h"
#include "model/Agent.h"
#include "model/Message.h"

namespace ostrel::chatrules {

// The window always shows at least this many of the newest messages, and
// "Show earlier messages" widens it by `earlierStep`.
inline constexpr qsizetype windowSize = 60;
inline constexpr qsizetype earlierStep = 50;
// Within this many pixels of its end the list follows it.
inline constexpr double pinDistance = 80;

// The index of the first shown message: the last `windowSize`, or from the
// first message whose seq is at or after `from` when that is earlier.
qsizetype windowStart(const QList<Message>& thread, std::optional<qint64> from);
// The seq the window starts at after one press of "Show earlier messages";
// none when it already starts at the first loaded message.
std::optional<qint64> earlierWindowStart(const QList<Message>& thread, std::optional<qint64> from);
// `from` widened to include the message `id`; unchanged when it is not
// loaded or already inside the window.
std::optional<qint64> windowStartIncluding(const QList<Message>& thread, std::optional<qint64> from,
                                           const QString& id);

// Geometry of the list: its content height, its own height and how far it
// is scrolled (0 at the top).
struct Extent {
    double height = 0;
    double view = 0;
    double scrolled = 0;
    double end() const { return height > view ? height - view : 0; }
    bool nearEnd() const { return scrolled >= end() - pinDistance; }
};

// After a geometry change while the list is not held by something else:
// whether to scroll to the end, and what `pinned` becomes.
struct Follow {
    bool scrollToEnd = false;
    bool pinned = true;
    bool operator==(const Follow&) const = default;
};
// `follows` is pinned and nothing else (a drag, a jump, a held row) holds
// the list; `bottomChanged` says the space under the list changed.
Follow geometryChanged(const Extent& before, const Extent& after, bool pinned, bool follows, bool dragging,
                       bool bottomChanged = false);

// The offset to scroll to when approaching the row at `target` while the
// rows `firstDrawn` to `lastDrawn` are laid out; none when the target is
// among them or nothing is laid out. `rows` is the number of rows in the window.
std::optional<double> estimatedOffset(qsizetype target, qsizetype firstDrawn, qsizetype lastDrawn, qsizetype rows,
                                      const Extent& extent);

// Where a row of the list stands in its content: its top, its height, and
// where its message starts below its top.
struct RowSpot {
    double top = 0;
    double height = 0;
    double messageY = 0;
};
// The offsets the list's content may be scrolled between, and the list's
// own height. `last` below `first` (content shorter than the list) means
// the list cannot move.
struct ScrollRange {
    double first = 0;
    double last = 0;
    double view = 0;
    double clamp(double y) const;
};
// How a jump shows its row: `top` puts its message just under the list's
// top, `center` the row in the middle, `end` the row's top at the list's
// top, and `place` a spot `place` (0 to 1) down the message 40 % down the list.
enum class Aim { top, center, end, place };
// The offset that shows the row as the jump aims, within the range.
double jumpOffset(Aim aim, const RowSpot& row, double place, const ScrollRange& range);
// The offset that keeps a row's message `below` pixels under the list's
// top, within the range.
double heldOffset(const RowSpot& row, double below, const ScrollRange& range);
// Whether a list at `current` must move to reach `target`: half a pixel or
// less is layout noise.
bool needsMove(double current, double target);

// The index of the next (+1) or previous (-1) of `count` results from
// `current` (-1 when none), wrapping at both ends; -1 when there are none.
qsizetype stepMatch(qsizetype current, qsizetype count, int delta);

// The search bar's counter; empty while nothing is to be shown.
QString matchCounter(const QString& query, std::optional<qsizetype> count, std::optional<qsizetype> current);

inline const QString followUpFailure = QStringLiteral("Couldn't show the agent's follow-up.");

// Whether Retry is offered on a message of a thread whose last message is
// `lastId`.
bool retryOffered(const Message& message, const QString& lastId, const Agent& agent);
// What the chat offers on a row. `removalQuestion` is the store's question
// before a queued message is taken back.
RowActions rowActions(const Message& message, const QString& lastId, const Agent& agent,
                      const QString& removalQuestion);

// The mark of the map the reader is at: `visible` are the rows on screen,
// `firstMark` and `lastMark` the ids of the map's first and last marks
// (empty when it has none).
std::optional<QString> currentMark(const QList<Message>& thread, const QString& firstMark, const QString& lastMark,
                                   bool pinned, const QSet<QString>& visible);

// The note above an empty chat's suggestions.
QString emptyChatNote(const Agent& agent, const QList<Agent>& agents, const std::optional<QString>& leadAgentID);
QStringList suggestions();

// The sentences of the setup box of an agent that connects from its own
// app, as markdown whose only markup is the bold opening; the name is
// escaped so it shows as typed.
QStringList externalSetupTexts(const QString& agentName, bool hasAddress);
// Every markdown punctuation character of `text` behind a backslash.
QString escapeMarkdown(const QString& text);

} // namespace ostrel::chatrules
