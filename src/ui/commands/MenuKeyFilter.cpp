/*
 * Turns key events from the whole application into menu actions. setKeys() parses the maps from
 * QML into pairs of sequence and action, and eventFilter() looks each key up in them through
 * actionFor(). A claimed key passes here twice, first as ShortcutOverride and then as KeyPress;
 * only the second reports the action.
 */
#include "MenuKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVariantMap>

namespace ostrel {

MenuKeyFilter::MenuKeyFilter(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

MenuKeyFilter::~MenuKeyFilter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void MenuKeyFilter::setKeys(const QVariantList& keys)
{
    if (m_keys == keys)
        return;
    m_keys = keys;
    m_bound.clear();
    for (const QVariant& key : keys) {
        const QVariantMap entry = key.toMap();
        const QKeySequence sequence =
            QKeySequence::fromString(entry.value(QStringLiteral("sequence")).toString(), QKeySequence::PortableText);
        // A missing or empty sequence is left out of the lookup, though `keys` still returns its
        // entry.
        if (!sequence.isEmpty())
            m_bound.append({sequence, entry.value(QStringLiteral("action")).toString()});
    }
    emit keysChanged();
}

QString MenuKeyFilter::actionFor(const QKeyEvent& event) const
{
    // The keypad flag is dropped so that Ctrl with the keypad's 1 matches a binding for Ctrl+1.
    // One key is compared at a time, so a binding of several strokes finds no exact match.
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    for (const auto& [sequence, action] : m_bound) {
        if (sequence.matches(pressed) == QKeySequence::ExactMatch)
            return action;
    }
    return {};
}

bool MenuKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || m_bound.isEmpty()
        || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString action = actionFor(*key);
    if (action.isEmpty())
        return QObject::eventFilter(watched, event);
    // Claimed here, so the press comes to this filter instead of the focused
    // item or another shortcut.
    event->accept();
    // Repeats of a held key are swallowed like the first press, but do not run the action again.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        emit activated(action);
    return true;
}

} // namespace ostrel
