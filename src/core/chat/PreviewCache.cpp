#include "chat/PreviewCache.h"

#include "message/MessageTexts.h"

#include <QMutexLocker>

namespace ostrel {

QString PreviewCache::preview(const Message& message)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(message.id);
        if (found != m_entries.cend() && found->text == message.text)
            return found->preview;
    }
    QString made = messagetexts::plainPreviewText(message.text);
    QMutexLocker lock(&m_mutex);
    if (m_entries.size() > m_limit)
        m_entries.clear();
    m_entries.insert(message.id, Entry{message.text, made});
    return made;
}

qsizetype PreviewCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

} // namespace ostrel
