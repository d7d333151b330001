#include "chat/MessageMapState.h"

#include <QDateTime>
#include <QSet>

#include "chat/ChatRules.h"
#include "chat/PreviewCache.h"
#include "model/TimeTexts.h"
#include "settings/ViewServices.h"

namespace ostrel {

MessageMapState::MessageMapState(QObject* parent) : QObject(parent)
{
    connect(this, &MessageMapState::marksChanged, this, &MessageMapState::currentTextChanged);
    connect(this, &MessageMapState::currentMarkChanged, this, &MessageMapState::currentTextChanged);
}

QString MessageMapState::currentText() const
{
    const int index = markIndex(m_currentMark);
    return index >= 0 ? m_marks.at(index).text : QString();
}

QString MessageMapState::hint()
{
    return QStringLiteral("Drag with the mouse, or press the Up and Down arrow keys, to go to another of your messages");
}

void MessageMapState::update(const QList<Message>& thread, bool pinned, const QStringList& visible)
{
    QList<MapMark> next;
    if (ViewServices* services = ViewServices::of(this)) {
        next = messagemap::userMessageMarks(thread, services->previews());
    } else {
        PreviewCache once;
        next = messagemap::userMessageMarks(thread, once);
    }
    if (next != m_marks) {
        m_marks = std::move(next);
        emit marksChanged();
    }
    updateCurrent(thread, pinned, visible);
}

void MessageMapState::updateCurrent(const QList<Message>& thread, bool pinned, const QStringList& visible)
{
    QStringList ids;
    ids.reserve(m_marks.size());
    for (const MapMark& mark : std::as_const(m_marks))
        ids.append(mark.id);
    const QSet<QString> shown(visible.begin(), visible.end());
    const QString next = chatrules::currentMark(thread, ids, pinned, shown).value_or(QString());
    if (next == m_currentMark)
        return;
    m_currentMark = next;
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
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        if (m_marks.at(i).id == id)
            return int(i);
    }
    return -1;
}

int MessageMapState::step(int by) const
{
    return messagemap::adjusted(markIndex(m_currentMark), m_marks.size(), by);
}

QString MessageMapState::markTime(const QString& iso) const
{
    return dayAndTimeText(iso, QDateTime::currentDateTimeUtc(), CalendarSettings::current());
}

} // namespace ostrel
