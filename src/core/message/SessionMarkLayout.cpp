/*
 * Works out what a session mark displays from the message's status, text and error and two view
 * flags. A streaming message gets the writing label, any other status a relative time with the
 * full date as help. The sentence is chosen last, and failed notes take precedence over an empty
 * text.
 */
#include "message/SessionMarkLayout.h"

namespace ostrel {

SessionMarkLayout SessionMarkLayout::make(const Message& message, const QString& agentName, bool open, bool matched,
                                          const QDateTime& now, const CalendarSettings& calendar)
{
    SessionMarkLayout l;
    l.writing = message.status == MessageStatus::streaming;
    const bool failed = message.status == MessageStatus::error || message.status == MessageStatus::stopped;
    if (l.writing) {
        l.label = agentName + QStringLiteral(" is writing handoff notes…");
    } else {
        l.label = QStringLiteral("New session · ") + relativeTimeText(message.createdAt, now, calendar);
        l.help = fullDateTimeText(message.createdAt, calendar);
    }
    l.notesShown = l.writing || open || matched;
    l.box = !message.text.isEmpty();
    l.toggle = l.box && !l.writing;
    // A search match already forces notesShown, so a click could not fold the notes while it
    // lasts.
    l.toggleEnabled = !matched;
    l.toggleHint = l.notesShown ? QStringLiteral("Hides the notes") : QStringLiteral("Shows the notes");

    if (failed) {
        QString reason;
        // A stopped message ignores any error text; an error that is missing or empty gets the
        // plain wording.
        if (message.status == MessageStatus::stopped)
            reason = QStringLiteral("The handoff notes were stopped.");
        else if (message.error && !message.error->isEmpty())
            reason = QStringLiteral("The handoff notes could not be written: ") + *message.error;
        else
            reason = QStringLiteral("The handoff notes could not be written.");
        l.sentence = reason + u' ' + agentName + QStringLiteral(" was given the last messages of this chat instead.");
    } else if (!l.writing && message.text.isEmpty()) {
        l.sentence = agentName + QStringLiteral(" started blank and remembers nothing from before this point.");
    }
    return l;
}

} // namespace ostrel
