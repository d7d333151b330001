#pragma once
// The rules between a prompt and its views: which questions take typed text
// or offer a private note, which layout a prompt gets, how the user's picks
// and typed texts become the answers sent back, and the texts that sum up a
// closed prompt. Pure functions, callable from any thread; nothing fails.
//
// A prompt whose id starts with "held-" (the server picks such ids) is held:
// a held question prompt is treated like an approval (typed text only when
// asked for, no private note, compact layout for one question, closed summary
// once dismissed).

#include <optional>

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "model/Parts.h"

namespace ostrel {

// The form's inputs while a prompt is open, keyed by question id.
using PickedOptions = QMap<QString, QSet<QString>>; // option ids chosen
using TypedTexts = QMap<QString, QString>;          // text typed

bool isHeldPrompt(const PromptPart& prompt);

// A dismissed question prompt that keeps its read-only form rather than
// collapsing to its summary.
bool isDismissedPlainQuestion(const PromptPart& prompt);
// The full form (every question with its controls and one button), as
// opposed to the compact form of a single question.
bool isMultiQuestionLayout(const PromptPart& prompt);
// Whether a question's own text is shown above its controls; hidden when it
// only repeats the title of a one-question prompt.
bool showsQuestionText(const PromptQuestion& question, const PromptPart& prompt);
// A private note field beside the options; the note is never sent as an answer.
bool offersExtraText(const PromptQuestion& question, const PromptPart& prompt);
// A typed-answer field whose text is part of the answer.
bool takesTypedAnswer(const PromptQuestion& question, const PromptPart& prompt);

// The answers of the full form, or none while a required question is
// unanswered. Chosen ids come out in the question's option order.
std::optional<PromptAnswers> collectAnswers(const PromptPart& prompt, const PickedOptions& picked,
                                            const TypedTexts& typed);
// What the compact form sends when an option is chosen: that option alone,
// with the question's typed text trimmed (none when empty).
PromptAnswers compactAnswers(const PromptQuestion& question, const QString& optionId, const QString& typed);

// The one-line status of a prompt that is no longer open.
QString summaryText(const PromptPart& prompt);
// One question's answer as shown; with `several`, after the question's text.
QString answerText(const PromptQuestion& question, const PromptPart& prompt, bool several);
// The answer's option labels and typed text, unquoted.
QStringList answerLabels(const PromptQuestion& question, const PromptPart& prompt, bool several);
// What a private note puts into the message box.
QString noteText(const PromptQuestion& question, const QString& note);

// "Submit", or "Save" for a secret prompt.
QString submitTitle(const PromptPart& prompt);
// The placeholder of a question's typed-answer field in the full form.
QString typedAnswerPlaceholder(const PromptQuestion& question);
// The placeholder of the compact form's text field.
QString compactTextPlaceholder(const PromptQuestion& question);

} // namespace ostrel
