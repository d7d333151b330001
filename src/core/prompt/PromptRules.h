/*
 * Lets QML call the stateless functions of promptlayout, which it cannot reach as free functions
 * in a namespace. Each method passes its arguments straight on, so a change of wording or look
 * belongs in PromptLayout.cpp. Texts that need a question looked up by id, such as noteCaption, go
 * through PromptViewModel instead.
 */
#pragma once
// The prompt views' door to the rules that need no prompt: button looks,
// option symbols, the note box's texts and the secret field's eye button.
// Stateless; main thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "prompt/PromptLayout.h"

namespace ostrel {

class PromptRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The types carry their namespace because moc records them as written, and QML finds value
    // types by that recorded name.
    Q_INVOKABLE static ostrel::TextButtonLook buttonLook(const ostrel::Palette& palette, int tone, bool enabled,
                                                         bool pressed)
    {
        return promptlayout::buttonLook(palette, tone, enabled, pressed);
    }
    Q_INVOKABLE static QString notePlaceholder(bool enabled) { return promptlayout::notePlaceholder(enabled); }
    Q_INVOKABLE static bool noteIsEmpty(const QString& note) { return promptlayout::noteIsEmpty(note); }
    // `empty` is passed in, not worked out from a text; noteIsEmpty gives the matching answer,
    // counting a note of blanks as empty.
    Q_INVOKABLE static double noteButtonOpacity(const ostrel::Palette& palette, bool empty, bool enabled)
    {
        return promptlayout::noteButtonOpacity(palette, empty, enabled);
    }
    Q_INVOKABLE static QString summaryTail(const QString& summary) { return promptlayout::summaryTail(summary); }
    Q_INVOKABLE static QString summaryAccessibleName(const QString& title, const QString& summary)
    {
        return promptlayout::summaryAccessibleName(title, summary);
    }
    // `done` is the result of PromptViewModel::putInMessageBox.
    Q_INVOKABLE static QString putFeedback(bool done) { return promptlayout::putFeedback(done); }
    Q_INVOKABLE static QString secretToggleSymbol(bool shown) { return promptlayout::secretToggleSymbol(shown); }
    Q_INVOKABLE static QString secretToggleHelp(bool shown) { return promptlayout::secretToggleHelp(shown); }
    Q_INVOKABLE static QString secretToggleName(bool shown) { return promptlayout::secretToggleName(shown); }
};

} // namespace ostrel
