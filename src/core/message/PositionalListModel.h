#pragma once
// A list model whose rows are keyed by their position, for the pieces of one
// text that change as it streams: a row that keeps its kind of content is
// changed in place (its view stays, with its state), a row whose content
// became another kind is replaced, and rows past the common length are
// inserted or removed. Equal rows send nothing, so an unchanged block is never
// laid out again. Main thread only.

#include <QAbstractListModel>
#include <QList>

namespace ostrel {

template <class T>
class PositionalListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    // `sameSlot(old, new)`: whether the row's view can show the new value.
    template <class SameSlot>
    void setRows(const QList<T>& next, SameSlot sameSlot)
    {
        setRows(next, sameSlot, [](const T&, const T&) { return QList<int>(); });
    }
    // `changedRoles(old, new)`: the roles a row changed in place sends (all
    // of them when empty).
    template <class SameSlot, class ChangedRoles>
    void setRows(const QList<T>& next, SameSlot sameSlot, ChangedRoles changedRoles)
    {
        const qsizetype common = std::min(m_rows.size(), next.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (m_rows[i] == next[i])
                continue;
            if (sameSlot(m_rows[i], next[i])) {
                const QList<int> roles = changedRoles(m_rows[i], next[i]);
                m_rows[i] = next[i];
                emit dataChanged(index(int(i)), index(int(i)), roles);
                continue;
            }
            beginRemoveRows({}, int(i), int(i));
            m_rows.remove(i);
            endRemoveRows();
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, next[i]);
            endInsertRows();
        }
        if (next.size() < m_rows.size()) {
            beginRemoveRows({}, int(next.size()), int(m_rows.size() - 1));
            m_rows.resize(next.size());
            endRemoveRows();
        } else if (next.size() > m_rows.size()) {
            beginInsertRows({}, int(m_rows.size()), int(next.size() - 1));
            m_rows.append(next.sliced(m_rows.size()));
            endInsertRows();
        }
    }

    QList<T> m_rows;
};

} // namespace ostrel
