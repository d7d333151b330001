/*
 * Turns a chat thread into one mark per user message and tracks which of them is current. `update`
 * compares the new sources with the old ones, replaces them, then hands over to `updateCurrent`,
 * which picks the current mark from the thread, the pinned flag and the rows on screen. Mark texts
 * are made on read through the preview cache, and the geometry calls pass straight on to the
 * messagemap functions.
 */
#include "chat/MessageMapState.h"

#include <QDateTime>
#include <QSet>

#include "chat/ChatRules.h"
#include "model/TimeTexts.h"

namespace ostrel {

MessageMapState::MessageMapState(QObject* parent) : QObject(parent)
{
    // The current text depends on both the marks and the current id, so an update that changes
    // both emits `currentTextChanged` twice.
    connect(this, &MessageMapState::marksChanged, this, &MessageMapState::currentTextChanged);
    connect(this, &MessageMapState::currentMarkChanged, this, &MessageMapState::currentTextChanged);
}

MessageMapState::MessageMapState(PreviewCache& previews, QObject* parent) : MessageMapState(parent)
{
    m_previews = &previews;
}

PreviewCache& MessageMapState::previews() const
{
    if (m_previews)
        return *m_previews;
    // Made on first use, so a map that is handed a cache before its first read never makes its
    // own.
    if (!m_ownPreviews)
        m_ownPreviews = std::make_unique<PreviewCache>();
    return *m_ownPreviews;
}

QList<MapMark> MessageMapState::marks() const
{
    return messagemap::marksOf(m_sources, previews());
}

MapMark MessageMapState::mark(int index) const
{
    return index >= 0 && index < count() ? messagemap::markAt(m_sources, index, previews()) : MapMark();
}

QString MessageMapState::currentText() const
{
    return m_currentIndex >= 0 ? mark(m_currentIndex).text : QString();
}

QString MessageMapState::hint()
{
    return QStringLiteral("Drag with the mouse, or press the Up and Down arrow keys, to go to another of your messages");
}

void MessageMapState::update(const QList<Message>& thread, bool pinned, const QStringList& visible)
{
    MapSources next = messagemap::userMessageSources(thread);
    bool same = next.marks.size() == m_sources.marks.size();
    PreviewCache& cache = previews();
    // `same` is part of the loop condition: the first difference ends it, and lists of unequal
    // length are never compared mark by mark.
    for (qsizetype i = 0; same && i < qsizetype(next.marks.size()); ++i)
        same = messagemap::sameMark(m_sources, next, i, cache);
    m_sources = std::move(next);
    // An earlier page moves the current mark down the list.
    m_currentIndex = indexOf(m_currentMark);
    // The empty check comes first because `count() - 1` would be -1 without marks.
    m_waitsForReply = !m_sources.marks.empty() && messagemap::replyOf(m_sources, count() - 1, cache).isEmpty();
    // Slots run here with the new marks but still the previous current id; its index is already -1
    // if that mark is gone.
    if (!same)
        emit marksChanged();
    updateCurrent(thread, pinned, visible);
}

void MessageMapState::updateCurrent(const QList<Message>& thread, bool pinned, const QStringList& visible)
{
    const QSet<QString> shown(visible.begin(), visible.end());
    const QString first = m_sources.marks.empty() ? QString() : m_sources.marks.front().sent.id;
    const QString last = m_sources.marks.empty() ? QString() : m_sources.marks.back().sent.id;
    const QString next = chatrules::currentMark(thread, first, last, pinned, shown).value_or(QString());
    // Returning early leaves the index alone, which `update` has already searched again.
    if (next == m_currentMark)
        return;
    m_currentMark = next;
    m_currentIndex = indexOf(next);
    emit currentMarkChanged();
}

double MessageMapState::spacing(double height, int count, double pitch) const
{
    return messagemap::spacing(height, count, pitch);
}

int MessageMapState::indexAt(double y, double spacing, int count) const
{
    return messagemap::indexAt(y, spacing, count);
}

MapMarkLook MessageMapState::markLook(bool expanded, bool active, bool current) const
{
    return messagemap::markLook(expanded, active, current);
}

int MessageMapState::markIndex(const QString& id) const
{
    // With no current mark, an empty `id` matches the empty `m_currentMark` and gives -1, as the
    // search would.
    return id == m_currentMark ? m_currentIndex : indexOf(id);
}

int MessageMapState::indexOf(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    for (qsizetype i = count() - 1; i >= 0; --i) {
        if (m_sources.marks[size_t(i)].sent.id == id)
            return int(i);
    }
    return -1;
}

int MessageMapState::step(int by) const
{
    return messagemap::adjusted(m_currentIndex, count(), by);
}

QString MessageMapState::markTime(const QString& iso) const
{
    return dayAndTimeText(iso, QDateTime::currentDateTimeUtc(), CalendarSettings::current());
}

} // namespace ostrel
