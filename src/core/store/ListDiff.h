#pragma once
// How to turn one list of records into another with the fewest model
// signals: rows removed, rows inserted and rows whose record changed, all
// matched by id. Lists whose surviving rows change order, or that repeat an
// id, get no plan and the model is reset instead.

#include <algorithm>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace ostrel {

struct ListDiff {
    struct Run {
        qsizetype first = 0;
        qsizetype count = 0;
    };
    // Applied in this order: removals (row numbers of the old list, last run
    // first), then insertions (row numbers of the new list, first run first),
    // then changes (row numbers of the new list).
    QList<Run> removals;
    QList<Run> insertions;
    QList<Run> changes;

    bool isEmpty() const { return removals.isEmpty() && insertions.isEmpty() && changes.isEmpty(); }
};

template <class T, class IdOf>
std::optional<ListDiff> planListDiff(const QList<T>& before, const QList<T>& after, IdOf idOf)
{
    QHash<QString, qsizetype> afterRow;
    afterRow.reserve(after.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (afterRow.contains(idOf(after.at(i))))
            return std::nullopt;
        afterRow.insert(idOf(after.at(i)), i);
    }
    QSet<QString> beforeIds;
    beforeIds.reserve(before.size());
    qsizetype lastKept = -1;
    for (const T& item : before) {
        const QString id = idOf(item);
        if (beforeIds.contains(id))
            return std::nullopt;
        beforeIds.insert(id);
        auto row = afterRow.constFind(id);
        if (row == afterRow.constEnd())
            continue;
        if (*row < lastKept)
            return std::nullopt;
        lastKept = *row;
    }

    ListDiff diff;
    auto addRun = [](QList<ListDiff::Run>& runs, qsizetype row) {
        if (!runs.isEmpty() && runs.last().first + runs.last().count == row)
            ++runs.last().count;
        else
            runs.append({row, 1});
    };
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!afterRow.contains(idOf(before.at(i))))
            addRun(diff.removals, i);
    }
    // Removals are applied from the last run backwards so earlier row numbers
    // stay valid.
    std::reverse(diff.removals.begin(), diff.removals.end());

    QHash<QString, qsizetype> beforeRow;
    beforeRow.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        beforeRow.insert(idOf(before.at(i)), i);
    for (qsizetype j = 0; j < after.size(); ++j) {
        auto row = beforeRow.constFind(idOf(after.at(j)));
        if (row == beforeRow.constEnd())
            addRun(diff.insertions, j);
        else if (!(before.at(*row) == after.at(j)))
            addRun(diff.changes, j);
    }
    return diff;
}

} // namespace ostrel
