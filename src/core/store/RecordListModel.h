#pragma once
// The row bookkeeping the store's list models share: records with an `id`,
// kept in a list, changed with the fewest model signals so that views keep
// their scroll position, selection and delegates. Subclasses add roles and
// their own signals. Main thread only.

#include <QAbstractListModel>
#include <QList>

#include "store/ListDiff.h"

namespace ostrel {

template <class T>
class RecordListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    static const QString& idOf(const T& record) { return record.id; }

    // Holds `next`: rows removed, inserted and changed matched by id, or a
    // reset when the surviving rows change order or an id repeats.
    void replaceRows(QList<T> next)
    {
        auto plan = planListDiff(m_rows, next, &RecordListModel::idOf);
        if (!plan) {
            beginResetModel();
            m_rows = std::move(next);
            endResetModel();
            return;
        }
        for (const ListDiff::Run& run : plan->removals) {
            beginRemoveRows({}, int(run.first), int(run.first + run.count - 1));
            m_rows.remove(run.first, run.count);
            endRemoveRows();
        }
        for (const ListDiff::Run& run : plan->insertions) {
            beginInsertRows({}, int(run.first), int(run.first + run.count - 1));
            for (qsizetype i = run.first; i < run.first + run.count; ++i)
                m_rows.insert(i, next.at(i));
            endInsertRows();
        }
        for (const ListDiff::Run& run : plan->changes) {
            for (qsizetype i = run.first; i < run.first + run.count; ++i)
                m_rows[i] = next.at(i);
            emit dataChanged(index(int(run.first)), index(int(run.first + run.count - 1)));
        }
    }

    // Removes every row with this id, newest first; true when any was removed.
    bool removeRowsWithId(const QString& id)
    {
        bool removed = false;
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            if (m_rows.at(i).id != id)
                continue;
            beginRemoveRows({}, int(i), int(i));
            m_rows.remove(i);
            endRemoveRows();
            removed = true;
        }
        return removed;
    }

    using QAbstractListModel::moveRows;

    // Holds `reordered`, the same rows in another order, where the row that
    // was at `r` is now at `newRowOf[r]`; persistent indexes follow their rows.
    void moveRows(QList<T> reordered, const QList<qsizetype>& newRowOf,
                  QAbstractItemModel::LayoutChangeHint hint)
    {
        emit layoutAboutToBeChanged({}, hint);
        m_rows = std::move(reordered);
        const QModelIndexList persistent = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& old : persistent)
            moved.append(index(int(newRowOf.at(old.row())), old.column()));
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, hint);
    }

    QList<T> m_rows;
};

} // namespace ostrel
