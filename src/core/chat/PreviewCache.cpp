#include "chat/PreviewCache.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace ostrel {

QString plainPreviewText(const QString& text)
{
    static const QRegularExpression fenced(QStringLiteral("```[\\s\\S]*?```"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression markup(QStringLiteral("[*_`#>]+"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(fenced, QStringLiteral(" [code] "));
    out.replace(link, QStringLiteral("\\1"));
    out.remove(markup);
    out.replace(space, QStringLiteral(" "));
    qsizetype start = 0;
    qsizetype end = out.size();
    while (start < end && (out.at(start) == u' ' || out.at(start) == u'\t'))
        ++start;
    while (end > start && (out.at(end - 1) == u' ' || out.at(end - 1) == u'\t'))
        --end;
    return out.sliced(start, end - start);
}

PreviewCache& PreviewCache::shared()
{
    static PreviewCache cache;
    return cache;
}

QString PreviewCache::preview(const Message& message)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(message.id);
        if (found != m_entries.cend() && found->text == message.text)
            return found->preview;
    }
    QString made = plainPreviewText(message.text);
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

QString cachedPreviewText(const Message& message)
{
    return PreviewCache::shared().preview(message);
}

} // namespace ostrel
