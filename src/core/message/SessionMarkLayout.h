#pragma once
// What the mark of a new session shows: its label, whether the handoff notes
// are shown and can be folded, and the sentence for a blank start or failed
// notes. A plain value made from the session message, any thread.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Message.h"
#include "model/TimeTexts.h"

namespace ostrel {

struct SessionMarkLayout {
    Q_GADGET
    QML_VALUE_TYPE(sessionMarkLayout)
    Q_PROPERTY(bool writing MEMBER writing)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString help MEMBER help)
    Q_PROPERTY(bool box MEMBER box)
    Q_PROPERTY(bool toggle MEMBER toggle)
    Q_PROPERTY(bool toggleEnabled MEMBER toggleEnabled)
    Q_PROPERTY(QString toggleHint MEMBER toggleHint)
    Q_PROPERTY(bool notesShown MEMBER notesShown)
    Q_PROPERTY(QString sentence MEMBER sentence)

public:
    bool writing = false;
    QString label; // "Ada is writing handoff notes…" or "New session · 5 min ago"
    QString help;  // the full date of a finished mark
    bool box = false;
    bool toggle = false;
    bool toggleEnabled = false;
    QString toggleHint;
    bool notesShown = false;
    QString sentence; // the blank or the fallback sentence; empty for none

    // `matched` says whether the chat's search query is found in the notes.
    static SessionMarkLayout make(const Message& message, const QString& agentName, bool open, bool matched,
                                  const QDateTime& now, const CalendarSettings& calendar);

    bool operator==(const SessionMarkLayout&) const = default;
};

} // namespace ostrel
