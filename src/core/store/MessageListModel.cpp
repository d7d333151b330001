/*
 * Serves one chat's messages to views by role and turns the store's writes into model signals.
 * Beside the rows sits an id-to-row index that is built on the first lookup and dropped by any
 * signal or edit that could make it stale. Loaded and count signals go out after the rows have
 * changed, so a receiver that reads the model back sees the new state.
 */
#include "store/MessageListModel.h"

#include <algorithm>
#include <numeric>

namespace ostrel {

namespace {

// An empty optional becomes an invalid QVariant, which QML reads as undefined, so a view can tell
// a missing value from an empty string.
template <class T>
QVariant optionalVariant(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

MessageListModel::MessageListModel(QString agentId, QObject* parent)
    : RecordListModel(parent), m_agentId(std::move(agentId))
{
    // Connected before anyone else, so the index is forgotten before other
    // receivers of these signals look a row up.
    connect(this, &QAbstractItemModel::rowsInserted, this, &MessageListModel::forgetRows);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &MessageListModel::forgetRows);
    connect(this, &QAbstractItemModel::rowsMoved, this, &MessageListModel::forgetRows);
    connect(this, &QAbstractItemModel::modelReset, this, &MessageListModel::forgetRows);
    // A new layout keeps the number of rows but may put an id on another row, so the index goes
    // stale here too.
    connect(this, &QAbstractItemModel::layoutChanged, this, &MessageListModel::forgetRows);
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    // Turns away an invalid index, one of another model, one with a parent and one past the end,
    // so the row lookup below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Message& m = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return m.text;
    case IdRole:
        return m.id;
    case SeqRole:
        return m.seq;
    case AgentIdRole:
        return m.agentId;
    case RoleRole:
        return json::enumText(m.role);
    case FromAgentIdRole:
        return optionalVariant(m.fromAgentId);
    case AttachmentsRole:
        return QVariant::fromValue(m.attachments);
    case ActivityRole:
        return QVariant::fromValue(m.activity);
    case PartsRole:
        return QVariant::fromValue(m.parts);
    case StatusRole:
        return json::enumText(m.status);
    case ErrorRole:
        return optionalVariant(m.error);
    case CommitRole:
        return optionalVariant(m.commit);
    case QuoteRole:
        return optionalVariant(m.quote.optional());
    case CreatedAtRole:
        return m.createdAt;
    case MessageRecordRole:
        return QVariant::fromValue(m);
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        {IdRole, "messageId"},
        {SeqRole, "seq"},
        {AgentIdRole, "agentId"},
        {RoleRole, "role"},
        {FromAgentIdRole, "fromAgentId"},
        {TextRole, "text"},
        {AttachmentsRole, "attachments"},
        {ActivityRole, "activity"},
        {PartsRole, "parts"},
        {StatusRole, "status"},
        {ErrorRole, "error"},
        {CommitRole, "commit"},
        {QuoteRole, "quote"},
        {CreatedAtRole, "createdAt"},
        {MessageRecordRole, "message"},
    };
}

void MessageListModel::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    emit loadedChanged();
}

void MessageListModel::setMessages(QList<Message> messages)
{
    const qsizetype before = m_rows.size();
    replaceRows(std::move(messages));
    // An empty list counts as loaded too; the rows are already in place when loadedChanged goes
    // out.
    setLoaded(true);
    if (m_rows.size() != before)
        emit countChanged();
}

void MessageListModel::unload()
{
    // Remembered before the clear, because afterwards the rows can no longer tell whether the
    // count changed.
    const bool hadRows = !m_rows.isEmpty();
    if (hadRows) {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    setLoaded(false);
    if (hadRows)
        emit countChanged();
}

qsizetype MessageListModel::lastRowOf(const QString& id) const
{
    if (!m_lastRowsKnown) {
        m_lastRows.clear();
        m_lastRows.reserve(m_rows.size());
        // Walks upwards so that a later row overwrites an earlier one with the same id: ids a, b,
        // a give a row 2 and b row 1.
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_lastRows.insert(m_rows.at(i).id, i);
        m_lastRowsKnown = true;
    }
    return m_lastRows.value(id, -1);
}

void MessageListModel::forgetRows()
{
    m_lastRowsKnown = false;
}

void MessageListModel::replaceAt(qsizetype row, Message message)
{
    if (m_rows.at(row) == message)
        return;
    // dataChanged does not drop the index, so a changed id has to do it here, before the old
    // message is overwritten and before receivers of the signal look a row up.
    if (message.id != m_rows.at(row).id)
        forgetRows();
    m_rows[row] = std::move(message);
    emit dataChanged(index(int(row)), index(int(row)));
}

void MessageListModel::reportEdited(qsizetype row, Edited what)
{
    // Built once: streamed deltas come many times a second.
    static const QList<int> text{Qt::DisplayRole, TextRole, MessageRecordRole};
    static const QList<int> activity{ActivityRole, MessageRecordRole};
    static const QList<int> parts{PartsRole, MessageRecordRole};
    const QModelIndex at = index(int(row));
    switch (what) {
    case Edited::anything:
        // Without a role list, Qt takes the signal to mean that every role may have changed.
        emit dataChanged(at, at);
        return;
    case Edited::text:
        emit dataChanged(at, at, text);
        return;
    case Edited::activity:
        emit dataChanged(at, at, activity);
        return;
    case Edited::parts:
        emit dataChanged(at, at, parts);
        return;
    }
}

void MessageListModel::append(Message message)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(std::move(message));
    endInsertRows();
    emit countChanged();
}

bool MessageListModel::removeAll(const QString& id)
{
    const bool removed = removeRowsWithId(id);
    if (removed)
        emit countChanged();
    return removed;
}

void MessageListModel::sortBySeq()
{
    // Sorts row numbers, not messages, so a list already in order is found without touching a row.
    // Seqs 3, 1, 2 give the order 1, 2, 0: entry n names the old row that goes to row n.
    QList<qsizetype> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](qsizetype a, qsizetype b) { return m_rows.at(a).seq < m_rows.at(b).seq; });
    if (std::is_sorted(order.begin(), order.end()))
        return;

    // The inverse of `order`, from old row to new. The order 1, 2, 0 gives 2, 0, 1: old row 0 goes
    // to row 2.
    QList<qsizetype> newRowOf(order.size());
    QList<Message> sorted;
    sorted.reserve(m_rows.size());
    for (qsizetype to = 0; to < order.size(); ++to) {
        newRowOf[order.at(to)] = to;
        sorted.append(std::move(m_rows[order.at(to)]));
    }
    moveRows(std::move(sorted), newRowOf, QAbstractItemModel::VerticalSortHint);
}

} // namespace ostrel
