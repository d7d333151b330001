/*
 * Keeps parsed blocks in a list ordered by use, with a hash that maps each text to its place in
 * that list. A hit moves the entry to the front; a miss parses, stores at the front and drops
 * entries from the back until the total cost fits. The list, the hash and `m_cost` must change
 * together, under `m_mutex`.
 */
#include "message/MarkdownCache.h"

#include <QMutexLocker>

namespace ostrel {

MarkdownCache::MarkdownCache(qsizetype costLimit)
    : m_costLimit(costLimit)
{
}

qsizetype MarkdownCache::costOf(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += 3; // a lone surrogate is written as the replacement character
    }
    return bytes;
}

MarkdownCache::Blocks MarkdownCache::blocks(const QString& text)
{
    {
        QMutexLocker lock(&m_mutex);
        if (const auto found = m_entries.constFind(text); found != m_entries.constEnd()) {
            // `splice` moves the node without invalidating the iterator kept in `m_entries`.
            m_order.splice(m_order.begin(), m_order, *found);
            return (*found)->blocks;
        }
    }

    // Parse outside the lock: another thread may parse the same text at the
    // same time, and the second store simply replaces the first.
    auto parsed = std::make_shared<const QList<MarkdownBlock>>(MarkdownBlock::parse(text));
    const qsizetype cost = costOf(text);

    QMutexLocker lock(&m_mutex);
    ++m_parses;
    if (const auto found = m_entries.find(text); found != m_entries.end()) {
        m_cost -= (*found)->cost;
        m_order.erase(*found);
        m_entries.erase(found);
    }
    // Storing a text above the limit would empty the cache and then drop the text itself.
    if (cost > m_costLimit)
        return parsed;
    m_order.push_front(Entry{text, parsed, cost});
    m_entries.insert(text, m_order.begin());
    m_cost += cost;
    // With a limit of 10 and 6 held, a new cost of 5 makes 11, so the oldest goes. Its hash entry
    // is removed first, because the key is read from the list node.
    while (m_cost > m_costLimit && !m_order.empty()) {
        const Entry& oldest = m_order.back();
        m_cost -= oldest.cost;
        m_entries.remove(oldest.text);
        m_order.pop_back();
    }
    return parsed;
}

qsizetype MarkdownCache::totalCost() const
{
    QMutexLocker lock(&m_mutex);
    return m_cost;
}

qsizetype MarkdownCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

qsizetype MarkdownCache::parses() const
{
    QMutexLocker lock(&m_mutex);
    return m_parses;
}

} // namespace ostrel
