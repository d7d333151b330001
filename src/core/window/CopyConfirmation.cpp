/*
 * Copies a text and shows a passing confirmation of it. `press` writes to the clipboard, sets the
 * copied state and has the scheduler clear it after `shown`; symbol and accessible name both
 * follow that state.
 */
#include "CopyConfirmation.h"

#include "platform/Scheduler.h"
#include "window/Clipboard.h"
#include "settings/ViewServices.h"

namespace ostrel {

void CopyConfirmation::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
    // While copied, the accessible name is "Copied" whatever the label; the new label is announced
    // when the state clears.
    if (!m_copied)
        emit accessibleNameChanged();
}

void CopyConfirmation::setConcealed(bool concealed)
{
    if (m_concealed == concealed)
        return;
    m_concealed = concealed;
    emit concealedChanged();
}

QString CopyConfirmation::symbol() const
{
    return m_copied ? QStringLiteral("checkmark") : QStringLiteral("square.on.square");
}

QString CopyConfirmation::accessibleName() const
{
    return m_copied ? QStringLiteral("Copied") : m_label;
}

void CopyConfirmation::press(const QString& text)
{
    if (m_concealed)
        Clipboard::copyConcealed(text);
    else
        Clipboard::copy(text);
    setCopied(true);
    // Without services or a scheduler no reset is planned.
    if (Scheduler* scheduler = m_services ? m_services->parts().scheduler : nullptr)
        scheduler->after(shown, this, [this] { setCopied(false); });
}

void CopyConfirmation::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    emit copiedChanged();
    emit accessibleNameChanged();
}

} // namespace ostrel
