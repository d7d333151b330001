/*
 * Turns the signals of a followed thread model into those of a list that begins at thread row
 * `m_start`. Rows are converted by adding or subtracting that start, so it has to be right before
 * views are told to read again. Inserts, removals and resets arrive in pairs: the first half opens
 * the matching change here and the second closes it, after which the start is worked out afresh.
 * Data changes take another path, either straight through `passOn` or, when paced, into `m_held`
 * until the next tick calls `passHeld`. Held entries carry thread row numbers, so they are passed
 * on or dropped before rows move.
 */
#include "chat/ChatWindowModel.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "chat/ChatRules.h"
#include "common/Following.h"

namespace ostrel {

namespace {

// Calls `tick` at each advance of the animation clock after the one it
// starts on. Qt Quick drives that clock once per frame it draws; without a
// window it ticks on a timer.
class FrameTick : public QAbstractAnimation {
public:
    explicit FrameTick(std::function<void()> tick) : m_tick(std::move(tick)) {}
    // -1 means an undefined duration: the animation runs until `stop` is called, which `passHeld`
    // does at each tick.
    int duration() const override { return -1; }

    // A second call while a tick is already awaited changes nothing, so many row changes share one
    // tick.
    void begin()
    {
        if (state() == Running)
            return;
        // `start` calls `updateCurrentTime` before it returns. Without the flag that call would
        // pass the held changes on at once and pacing would have no effect.
        m_starting = true;
        start();
        m_starting = false;
    }

protected:
    void updateCurrentTime(int) override
    {
        // Starting sets the time at once; that is not a frame.
        if (!m_starting)
            m_tick();
    }

private:
    std::function<void()> m_tick;
    bool m_starting = false;
};

} // namespace

ChatWindowModel::ChatWindowModel(QObject* parent) : QAbstractListModel(parent) {}

ChatWindowModel::~ChatWindowModel() = default;

// The existence of `m_tick` is itself the paced state.
void ChatWindowModel::setPaced(bool paced)
{
    if (paced == bool(m_tick))
        return;
    if (paced) {
        m_tick = std::make_unique<FrameTick>([this] { passHeld(); });
    } else {
        // The held rows go out before the ticker is destroyed, since no later tick would deliver
        // them.
        passHeld();
        m_tick.reset();
    }
}

void ChatWindowModel::threadRowsChanged(qsizetype first, qsizetype last, const QList<int>& roles)
{
    if (!m_tick) {
        passOn(first, last, roles);
        return;
    }
    // Held changes are merged per row. A row changed first with the text role and then with the
    // record role is held once with both. An empty role list stands for every role, so it absorbs
    // whatever was held and is not narrowed again by later changes.
    for (qsizetype row = first; row <= last; ++row) {
        const auto held = std::find_if(m_held.begin(), m_held.end(), [row](const Held& h) { return h.row == row; });
        if (held == m_held.end()) {
            m_held.append(Held{row, roles});
        } else if (!held->roles.isEmpty()) {
            if (roles.isEmpty()) {
                held->roles.clear();
            } else {
                for (int role : roles) {
                    if (!held->roles.contains(role))
                        held->roles.append(role);
                }
            }
        }
    }
    static_cast<FrameTick*>(m_tick.get())->begin();
}

// Runs from the tick and also before rows are inserted or removed, while the held numbers still
// fit the thread.
void ChatWindowModel::passHeld()
{
    if (m_tick)
        m_tick->stop();
    // The list is emptied before anything is emitted, so a change that arrives in response to a
    // signal is collected afresh and does not disturb this loop.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held& h : held) {
        if (h.row < sourceCount())
            passOn(h.row, h.row, h.roles);
    }
}

void ChatWindowModel::passOn(qsizetype first, qsizetype last, const QList<int>& roles)
{
    // The part before the window is cut off. With the start at 40, a change of thread rows 38 to
    // 42 becomes shown rows 0 to 2, and one of rows 30 to 35 ends here because `last` is then
    // below `first`.
    first = std::max(first, m_start);
    if (!m_thread || last < first)
        return;
    // The text alone, for a delta of a message whose views read its text
    // through the text role.
    static const QList<int> textEdit{Qt::DisplayRole, MessageListModel::TextRole, MessageListModel::MessageRecordRole};
    static const QList<int> textOnly{Qt::DisplayRole, MessageListModel::TextRole};
    // An empty role list is kept out of the shortcut, because it means everything changed and
    // `all_of` would accept it. Text and record roles together go out as the display and text
    // roles; one further role, or a range of several rows, sends the roles unchanged.
    if (first == last && !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
            return textEdit.contains(role);
        })) {
        const Message& m = m_thread->messages().at(first);
        if (m.parts.isEmpty() && m.role != MessageRole::session) {
            emit dataChanged(index(int(first - m_start)), index(int(first - m_start)), textOnly);
            return;
        }
    }
    emit dataChanged(index(int(first - m_start)), index(int(last - m_start)), roles);
}

void ChatWindowModel::setThread(MessageListModel* thread)
{
    if (m_thread == thread)
        return;
    beginResetModel();
    // Held row numbers belong to the former thread, and the reset makes views read everything
    // again anyway.
    m_held.clear();
    m_thread = thread;
    follow(m_connections, thread, [this](MessageListModel* followed) { return watch(followed); });
    // The start is set before the reset ends, because views read rows as soon as it does.
    m_start = m_thread ? chatrules::windowStart(m_thread->messages(), m_from) : 0;
    endResetModel();
    emit countChanged();
    emit startChanged();
}

void ChatWindowModel::setFrom(std::optional<qint64> from)
{
    if (m_from == from)
        return;
    m_from = from;
    settleStart();
}

qsizetype ChatWindowModel::sourceCount() const
{
    return m_thread ? m_thread->messages().size() : 0;
}

int ChatWindowModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The list is flat, so a valid parent has no rows. The lower bound keeps the count from going
    // negative while the start lies beyond the thread's end.
    return int(std::max<qsizetype>(sourceCount() - m_start, 0));
}

QVariant ChatWindowModel::data(const QModelIndex& index, int role) const
{
    if (!m_thread || !index.isValid() || index.row() >= rowCount())
        return {};
    return m_thread->data(m_thread->index(int(m_start) + index.row()), role);
}

QHash<int, QByteArray> ChatWindowModel::roleNames() const
{
    // Without a thread the names come from a temporary empty model, so they are the same before
    // and after one is set.
    return m_thread ? m_thread->roleNames() : MessageListModel(QString()).roleNames();
}

int ChatWindowModel::rowOf(const QString& id) const
{
    if (!m_thread)
        return -1;
    const qsizetype row = m_thread->lastRowOf(id);
    // A message before the window, or a negative row from the lookup, falls below the start and
    // gives -1.
    return row >= m_start ? int(row - m_start) : -1;
}

// Changes rows at the top only. Going from start 100 to 40 inserts rows 0 to 59, and going back
// removes the same rows. The start moves between the begin and end calls, so the row count changes
// exactly there.
void ChatWindowModel::settleStart()
{
    const qsizetype next = m_thread ? chatrules::windowStart(m_thread->messages(), m_from) : 0;
    if (next == m_start)
        return;
    if (next < m_start) {
        beginInsertRows({}, 0, int(m_start - next - 1));
        m_start = next;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, int(std::min(next, sourceCount()) - m_start - 1));
        m_start = next;
        endRemoveRows();
    }
    emit countChanged();
    emit startChanged();
}

QList<QMetaObject::Connection> ChatWindowModel::watch(MessageListModel* t)
{
    QList<QMetaObject::Connection> connections;
    // Rows inserted after the first shown one are shown where they land;
    // rows at or before the start move it on, and the window then settles
    // on its rule, which shows those of them that belong (a page in front of
    // a frozen window shows nothing new, one in front of a full window does).
    connections << connect(t, &QAbstractItemModel::rowsAboutToBeInserted, this,
                           [this](const QModelIndex&, int first, int last) {
                               // Held changes must leave before the insertion shifts the rows they
                               // name.
                               passHeld();
                               // A row landing exactly at the start counts as before the window.
                               // Three rows put into an empty thread first move the start from 0
                               // to 3; if the rule then gives 0, `settleStart` inserts them as
                               // rows 0 to 2.
                               if (first > m_start) {
                                   m_pendingFirst = first - m_start;
                                   beginInsertRows({}, int(m_pendingFirst), int(m_pendingFirst + last - first));
                               } else {
                                   m_pendingFirst = -1;
                               }
                               m_pendingCount = last - first + 1;
                           });
    connections << connect(t, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_pendingFirst >= 0) {
            endInsertRows();
            emit countChanged();
        } else {
            m_start += m_pendingCount;
        }
        m_pendingFirst = -1;
        settleStart();
    });
    connections << connect(t, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                           [this](const QModelIndex&, int first, int last) {
                               passHeld();
                               const qsizetype from = std::max<qsizetype>(first, m_start);
                               // Counts the removed rows that lie before the window. With the
                               // start at 10, removing 8 to 12 gives 2 here and removes shown rows
                               // 0 to 2; removing 12 to 13 would give -2, which is raised to 0.
                               m_pendingCount = std::max<qsizetype>(0, std::min<qsizetype>(last, m_start - 1) - first + 1);
                               if (last >= from) {
                                   m_pendingFirst = from - m_start;
                                   beginRemoveRows({}, int(m_pendingFirst), int(last - m_start));
                               } else {
                                   m_pendingFirst = -1;
                               }
                           });
    connections << connect(t, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Rows removed before the window move its start back.
        m_start -= m_pendingCount;
        if (m_pendingFirst >= 0) {
            endRemoveRows();
            emit countChanged();
        }
        m_pendingFirst = -1;
        m_pendingCount = 0;
        settleStart();
    });
    // Layout changes are handled as resets too, since they may reorder rows. Held changes are
    // dropped because their numbers may no longer fit, and the flag keeps each begin matched by
    // one end if the signals overlap.
    const auto beginReset = [this] {
        m_held.clear();
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    };
    const auto endReset = [this] {
        if (!m_resetting)
            return;
        m_start = chatrules::windowStart(m_thread->messages(), m_from);
        m_resetting = false;
        endResetModel();
        emit countChanged();
        emit startChanged();
    };
    connections << connect(t, &QAbstractItemModel::modelAboutToBeReset, this, beginReset);
    connections << connect(t, &QAbstractItemModel::modelReset, this, endReset);
    connections << connect(t, &QAbstractItemModel::layoutAboutToBeChanged, this, beginReset);
    connections << connect(t, &QAbstractItemModel::layoutChanged, this, endReset);
    connections << connect(t, &QAbstractItemModel::dataChanged, this,
                           [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                               threadRowsChanged(topLeft.row(), bottomRight.row(), roles);
                           });
    return connections;
}

} // namespace ostrel
