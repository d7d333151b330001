/*
 * Keeps the opened folds as a set of joined keys, so closing a fold drops its key and one never
 * touched reads as closed.
 */
#include "store/MessageFolds.h"

namespace ostrel {

MessageFolds::MessageFolds(QObject* parent) : QObject(parent) {}

QString MessageFolds::key(const QString& messageId, const QString& fold)
{
    return messageId + u'/' + fold;
}

bool MessageFolds::isOpen(const QString& messageId, const QString& fold) const
{
    return m_open.contains(key(messageId, fold));
}

void MessageFolds::setOpen(const QString& messageId, const QString& fold, bool open)
{
    // Messages without an id would all share one key, so an empty id is refused; an unchanged
    // state emits nothing.
    if (messageId.isEmpty() || isOpen(messageId, fold) == open)
        return;
    if (open)
        m_open.insert(key(messageId, fold));
    else
        m_open.remove(key(messageId, fold));
    emit changed();
}

QVariantMap MessageFolds::openMap() const
{
    QVariantMap out;
    for (const QString& k : m_open)
        out.insert(k, true);
    return out;
}

} // namespace ostrel
