#pragma once
// The cache of parsed message texts; the app's services own the app's one. Chats redraw their rows
// often and a streaming reply makes a new text with every delta, so parse
// results are kept by their whole text, bounded by the total UTF-8 size of
// the cached texts; the least recently used entries go first.
//
// Results are handed out as shared pointers: an entry evicted while a view
// still holds its blocks stays alive for that view. Thread-safe; views call
// it on the GUI thread.

#include <list>
#include <memory>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include "message/MarkdownBlock.h"

namespace ostrel {

class MarkdownCache {
public:
    using Blocks = std::shared_ptr<const QList<MarkdownBlock>>;

    static constexpr qsizetype defaultCostLimit = 8'000'000;

    explicit MarkdownCache(qsizetype costLimit = defaultCostLimit);

    // The blocks of `text`: the stored ones, or freshly parsed and stored.
    Blocks blocks(const QString& text);

    qsizetype totalCost() const;
    qsizetype count() const;
    // How many texts were parsed rather than found.
    qsizetype parses() const;

    // The cost of a text: its length in UTF-8 bytes, counted without encoding it.
    static qsizetype costOf(QStringView text);

private:
    struct Entry {
        QString text;
        Blocks blocks;
        qsizetype cost = 0;
    };
    using Order = std::list<Entry>; // most recently used first

    mutable QMutex m_mutex;
    const qsizetype m_costLimit;
    Order m_order;
    QHash<QString, Order::iterator> m_entries;
    qsizetype m_cost = 0;
    qsizetype m_parses = 0;
};

} // namespace ostrel
