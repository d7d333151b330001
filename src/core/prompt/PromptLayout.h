#pragma once
// What a prompt's view shows, decided from the prompt and the state of its
// form: the face (open form, read-only dismissed form or closed summary), the
// one-tap layout of a single question, the blocks of the list layout, the
// kept notes under a closed prompt, and the texts of the note boxes. Pure
// functions and plain records, any thread.

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Parts.h"
#include "model/PromptAnswers.h"
#include "window/ControlLooks.h"
#include "settings/Palette.h"

namespace ostrel {

// The whole prompt's look.
struct PromptFace {
    Q_GADGET
    QML_VALUE_TYPE(promptFace)
    Q_PROPERTY(bool form MEMBER form)
    Q_PROPERTY(bool dismissedPlain MEMBER dismissedPlain)
    Q_PROPERTY(bool oneTap MEMBER oneTap)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString submitTitle MEMBER submitTitle)
    Q_PROPERTY(bool dismissChip MEMBER dismissChip)
    Q_PROPERTY(bool footnote MEMBER footnote)
    Q_PROPERTY(QString summarySymbol MEMBER summarySymbol)
    Q_PROPERTY(QString summaryColor MEMBER summaryColor)
    Q_PROPERTY(QString summaryText MEMBER summaryText)

public:
    bool form = false;           // else the closed summary
    bool dismissedPlain = false; // the form, read-only, with a "Dismissed" badge
    bool oneTap = false;         // else the list layout with its Submit row
    QString icon;                // the header's symbol
    QString detail;              // markdown; empty shows nothing
    QString code;                // empty shows nothing
    QString submitTitle;
    bool dismissChip = false; // in the Submit row
    bool footnote = false;    // the secret prompt's promise under the Submit row
    QString summarySymbol;
    QString summaryColor; // a palette colour name
    QString summaryText;
    bool operator==(const PromptFace&) const = default;
};

// One option as a button shows it.
struct OptionRow {
    Q_GADGET
    QML_VALUE_TYPE(optionRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(int tone MEMBER tone)

public:
    enum Tone { none = 0, primary = 1, danger = 2 };
    QString id;
    QString label;
    QString description; // empty shows nothing
    int tone = none;     // the option's own tone
    bool operator==(const OptionRow&) const = default;
};

// The typed-answer field of a question.
struct AnswerField {
    Q_GADGET
    QML_VALUE_TYPE(answerField)
    Q_PROPERTY(int kind MEMBER kind)
    Q_PROPERTY(QString placeholder MEMBER placeholder)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    enum Kind { none = 0, plain = 1, secret = 2 };
    int kind = none;
    QString placeholder;
    QString accessibleName;
    bool operator==(const AnswerField&) const = default;
};

// One question as the list layout asks it. Only the prompt decides it; picks
// and texts are read from the form as they change.
struct QuestionBlock {
    Q_GADGET
    QML_VALUE_TYPE(questionBlock)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(bool showsText MEMBER showsText)
    Q_PROPERTY(bool optional MEMBER optional)
    Q_PROPERTY(bool monospaced MEMBER monospaced)
    Q_PROPERTY(bool multiple MEMBER multiple)
    Q_PROPERTY(QList<ostrel::OptionRow> options MEMBER options)
    Q_PROPERTY(bool stacked MEMBER stacked)
    Q_PROPERTY(bool note MEMBER note)
    Q_PROPERTY(ostrel::AnswerField field MEMBER field)

public:
    QString id;
    QString question;
    bool showsText = false;
    bool optional = false; // the "Optional" mark
    bool monospaced = false;
    bool multiple = false;
    QList<OptionRow> options;
    bool stacked = false; // options with descriptions stand one under the other
    bool note = false;    // a private note box under the options
    AnswerField field;
    bool operator==(const QuestionBlock&) const = default;
};

// The one-tap layout: the first question's options answer at once.
struct OneTapLayout {
    Q_GADGET
    QML_VALUE_TYPE(oneTapLayout)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString questionId MEMBER questionId)
    Q_PROPERTY(QString questionText MEMBER questionText)
    Q_PROPERTY(QList<ostrel::OptionRow> options MEMBER options)
    Q_PROPERTY(ostrel::AnswerField field MEMBER field)

public:
    bool shown = false;   // false for a prompt without questions
    QString questionId;
    QString questionText; // empty when it repeats the title
    QList<OptionRow> options;
    AnswerField field;
    bool operator==(const OneTapLayout&) const = default;
};

// A note shown under a closed prompt.
struct KeptNote {
    Q_GADGET
    QML_VALUE_TYPE(keptNote)
    Q_PROPERTY(QString questionId MEMBER questionId)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(bool fromNotes MEMBER fromNotes)

public:
    QString questionId;
    QString question;
    bool fromNotes = false; // else the text typed but never sent
    bool operator==(const KeptNote&) const = default;
};

namespace promptlayout {

PromptFace face(const PromptPart& prompt);
OneTapLayout oneTap(const PromptPart& prompt);
QList<QuestionBlock> blocks(const PromptPart& prompt);
AnswerField listField(const PromptQuestion& question, const PromptPart& prompt);

QList<OptionRow> optionRows(const QList<PromptOption>& options);
// The look of a prompt button by tone (an OptionRow::Tone).
TextButtonLook buttonLook(const Palette& palette, int tone, bool enabled, bool pressed);

// "checkmark.square.fill", "square", "largecircle.fill.circle" or "circle".
QString optionSymbol(bool multiple, bool picked);

// The questions whose notes outlive a closed question prompt: those with a
// note, and those with text typed but never sent (unless an answer is on its
// way). Secret questions never.
QList<KeptNote> keptNotes(const QString& messageId, const PromptPart& prompt, const QHash<QString, QString>& notes,
                          const TypedTexts& typed, bool busy);

// ---- the closed summary's line ---------------------------------------------

// The run after the title: the separator and the summary together, so that a
// wrapped line never ends in the separator; nothing when there is no summary.
QString summaryTail(const QString& summary);
// The line as one text for screen readers.
QString summaryAccessibleName(const QString& title, const QString& summary);

// ---- the note box ---------------------------------------------------------

QString noteCaption(bool kept, const QString& question);
QString notePlaceholder(bool enabled);
QString noteAccessibleName(const QString& question);
// Nothing but white space and line breaks.
bool noteIsEmpty(const QString& note);
// "Put in message box" and "Copy" fade while the note is empty or the box is
// disabled, as far as their labels still read.
double noteButtonOpacity(const Palette& palette, bool empty, bool enabled);
// The sentence after "Put in message box", by whether the message box took it.
QString putFeedback(bool done);
QString copyFeedback();

// The eye button of a secret field, by whether the value is shown.
QString secretToggleSymbol(bool shown);
QString secretToggleHelp(bool shown);
QString secretToggleName(bool shown);

} // namespace promptlayout

} // namespace ostrel
