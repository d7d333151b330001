/*
 * Looks a preview up under the lock, makes it unlocked on a miss and stores it under a second
 * lock, so two threads may make the same one and the later insert stays.
 */
#include "chat/PreviewCache.h"

#include "message/MessageTexts.h"

#include <QMutexLocker>

namespace ostrel {

QString PreviewCache::preview(const QString& id, const QString& text)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(id);
        if (found != m_entries.cend() && found->text == text)
            return found->preview;
    }
    QString made = messagetexts::plainPreviewText(text);
    QMutexLocker lock(&m_mutex);
    // Checked before the insert: with a limit of 2 a third entry still goes in, and the next store
    // clears all three and leaves one.
    if (m_entries.size() > m_limit)
        m_entries.clear();
    m_entries.insert(id, Entry{text, made});
    return made;
}

qsizetype PreviewCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

} // namespace ostrel
