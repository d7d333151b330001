#include "chat/ChatWindowModel.h"

#include "chat/ChatRules.h"
#include "common/Following.h"

namespace ostrel {

ChatWindowModel::ChatWindowModel(QObject* parent) : QAbstractListModel(parent) {}

void ChatWindowModel::setThread(MessageListModel* thread)
{
    if (m_thread == thread)
        return;
    beginResetModel();
    m_thread = thread;
    follow(m_connections, thread, [this](MessageListModel* followed) { return watch(followed); });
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
    return m_thread ? m_thread->roleNames() : MessageListModel(QString()).roleNames();
}

int ChatWindowModel::rowOf(const QString& id) const
{
    if (!m_thread)
        return -1;
    const qsizetype row = m_thread->lastRowOf(id);
    return row >= m_start ? int(row - m_start) : -1;
}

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
                               const qsizetype from = std::max<qsizetype>(first, m_start);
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
    const auto beginReset = [this] {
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
                               const qsizetype first = std::max<qsizetype>(topLeft.row(), m_start);
                               const qsizetype last = bottomRight.row();
                               if (last < first)
                                   return;
                               emit dataChanged(index(int(first - m_start)), index(int(last - m_start)), roles);
                           });
    return connections;
}

} // namespace ostrel
