#include "MenuKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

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

void MenuKeyFilter::setSequences(const QStringList& sequences)
{
    if (m_texts == sequences)
        return;
    m_texts = sequences;
    m_sequences.clear();
    for (const QString& text : sequences)
        m_sequences.append(QKeySequence::fromString(text, QKeySequence::PortableText));
    emit sequencesChanged();
}

bool MenuKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || m_sequences.isEmpty())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QKeySequence& sequence : std::as_const(m_sequences)) {
        if (sequence.matches(pressed) == QKeySequence::ExactMatch) {
            // Not offered to the focused item: the shortcut map takes it.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
