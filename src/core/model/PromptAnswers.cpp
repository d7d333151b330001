/*
 * Holds the rules between a prompt and its answers: which inputs a question offers, how picked
 * options and typed text become answers to send, and how stored answers read as text afterwards.
 * The input rules and the collecting share one test for typed text, so text a question doesn't
 * take is left out. The summaries go through the stored answers by question id and put a fixed
 * wording in place of a secret answer.
 */
#include "model/PromptAnswers.h"

#include <algorithm>

namespace ostrel {

namespace {

// QChar::isSpace is exactly the Unicode White_Space set (space separators,
// tab, U+000A–U+000D, U+0085, U+2028, U+2029), so trimmed() cuts the same.
bool isAllSpace(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// An absent flag counts as false here. Where absent and false must differ, as with a question's
// `text`, the optional is tested directly.
bool isSet(const std::optional<bool>& flag)
{
    return flag == true;
}

// None both when the prompt has no answers at all and when this one question has no entry, as
// happens for a skipped optional question.
std::optional<PromptAnswer> storedAnswer(const PromptQuestion& question, const PromptPart& prompt)
{
    if (!prompt.answers)
        return std::nullopt;
    const auto it = prompt.answers->constFind(question.id);
    if (it == prompt.answers->cend())
        return std::nullopt;
    return *it;
}

QString givenText(const PromptQuestion& question, bool several)
{
    return several ? question.question + QStringLiteral(": given") : QStringLiteral("Given");
}

QString optionLabel(const PromptQuestion& question, const QString& id)
{
    for (const PromptOption& option : question.options) {
        if (option.id == id)
            return option.label;
    }
    return id; // an option the question no longer has
}

QStringList pickedLabels(const PromptQuestion& question, const PromptAnswer& answer)
{
    QStringList labels;
    for (const QString& id : answer.options)
        labels << optionLabel(question, id);
    return labels;
}

bool hasText(const PromptAnswer& answer)
{
    return answer.text && !answer.text->isEmpty();
}

bool severalQuestions(const PromptPart& prompt)
{
    return prompt.questions.size() > 1;
}

} // namespace

bool isHeldPrompt(const PromptPart& prompt)
{
    return prompt.id.startsWith(u"held-");
}

// One question that isn't secret is enough; a prompt without questions gives false.
bool isDismissedPlainQuestion(const PromptPart& prompt)
{
    if (prompt.state != PromptPart::State::dismissed || prompt.kind != PromptPart::Kind::question
        || isHeldPrompt(prompt))
        return false;
    return std::any_of(prompt.questions.cbegin(), prompt.questions.cend(),
                       [](const PromptQuestion& q) { return !isSet(q.secret); });
}

// A prompt with no questions isn't single, so an approval or held question without any also gets
// this layout.
bool isMultiQuestionLayout(const PromptPart& prompt)
{
    const bool single = prompt.questions.size() == 1;
    switch (prompt.kind) {
    case PromptPart::Kind::approval:
        return !single;
    case PromptPart::Kind::secret:
        return true;
    case PromptPart::Kind::question:
        return isHeldPrompt(prompt) ? !single : true;
    }
    return true;
}

// A lone question that repeats the title, apart from outer spaces, would show the same words
// twice.
bool showsQuestionText(const PromptQuestion& question, const PromptPart& prompt)
{
    if (prompt.questions.size() != 1)
        return true;
    return question.question.trimmed() != prompt.title.trimmed();
}

// Never true together with `takesTypedAnswer`. For a question prompt that isn't held and a
// question that isn't secret, exactly one of the two holds: with `text` absent, a runtime source
// gives this one and an agent source the other.
bool offersExtraText(const PromptQuestion& question, const PromptPart& prompt)
{
    if (prompt.kind != PromptPart::Kind::question || isSet(question.secret) || isSet(question.text)
        || isHeldPrompt(prompt))
        return false;
    // An absent `text` doesn't equal false, so it passes only through the runtime source.
    return question.text == false || prompt.source == PromptPart::Source::runtime;
}

// Secrecy outranks the question's own `text` flag, and that flag outranks the defaults drawn from
// kind, source and held state.
bool takesTypedAnswer(const PromptQuestion& question, const PromptPart& prompt)
{
    if (isSet(question.secret))
        return true;
    if (question.text)
        return *question.text;
    return prompt.kind == PromptPart::Kind::question && prompt.source == PromptPart::Source::agent
        && !isHeldPrompt(prompt);
}

// None means a required question is still unanswered and nothing can be sent. An empty map is a
// valid result, for example when each question is optional and was skipped.
std::optional<PromptAnswers> collectAnswers(const PromptPart& prompt, const PickedOptions& picked,
                                            const TypedTexts& typed)
{
    PromptAnswers answers;
    for (const PromptQuestion& q : prompt.questions) {
        const QSet<QString> chosenIds = picked.value(q.id);
        QList<QString> chosen;
        // Walking the question's options gives the ids in the order shown, whatever the set's
        // order, and drops picked ids the question doesn't have.
        for (const PromptOption& option : q.options) {
            if (chosenIds.contains(option.id))
                chosen << option.id;
        }

        QString text;
        if (takesTypedAnswer(q, prompt)) {
            text = typed.value(q.id);
            const bool exact = q.rule && q.rule->type == u"string";
            if (!exact)
                text = text.trimmed();
        }

        if (chosen.isEmpty()) {
            // Text under the "string" rule is still untrimmed here, so "  " must be tested for
            // spaces to count as no answer. On an optional question the same "  " isn't empty and
            // is kept as typed.
            if (!isSet(q.optional) && isAllSpace(text))
                return std::nullopt;
            if (text.isEmpty())
                continue;
        }

        PromptAnswer answer;
        answer.options = chosen;
        if (!text.isEmpty())
            answer.text = text;
        answers.insert(q.id, answer);
    }
    return answers;
}

// The option id is taken as given, without a check against the question, and the text is trimmed
// whatever the question's rule says.
PromptAnswers compactAnswers(const PromptQuestion& question, const QString& optionId, const QString& typed)
{
    PromptAnswer answer;
    answer.options = {optionId};
    const QString text = typed.trimmed();
    if (!text.isEmpty())
        answer.text = text;
    return {{question.id, answer}};
}

// The state decides first; only an answered prompt goes on to its answers. A question prompt shows
// a piece for each question, even an unanswered one, while an approval lists just the labels it
// finds.
QString summaryText(const PromptPart& prompt)
{
    switch (prompt.state) {
    case PromptPart::State::open:
        return {};
    case PromptPart::State::dismissed:
        return QStringLiteral("Dismissed");
    case PromptPart::State::expired:
        return QStringLiteral("No answer");
    case PromptPart::State::answered:
        break;
    }

    const bool several = severalQuestions(prompt);
    switch (prompt.kind) {
    case PromptPart::Kind::secret:
        return QStringLiteral("Saved");
    case PromptPart::Kind::question: {
        QStringList texts;
        for (const PromptQuestion& q : prompt.questions)
            texts << answerText(q, prompt, several);
        return texts.join(QStringLiteral(" · "));
    }
    case PromptPart::Kind::approval: {
        QStringList labels;
        for (const PromptQuestion& q : prompt.questions)
            labels << answerLabels(q, prompt, several);
        return labels.isEmpty() ? QStringLiteral("Answered") : labels.join(QStringLiteral(", "));
    }
    }
    return {};
}

// Typed text is quoted to set it apart from option labels. With several questions, a pick of
// "Large" plus typed "blue" for "Size" reads: Size: Large, “blue”. The secret check comes before
// any text is read.
QString answerText(const PromptQuestion& question, const PromptPart& prompt, bool several)
{
    const auto answer = storedAnswer(question, prompt);
    if (answer && isSet(answer->secret))
        return givenText(question, several);

    QStringList items;
    if (answer) {
        items = pickedLabels(question, *answer);
        if (hasText(*answer))
            items << QStringLiteral("“") + *answer->text + QStringLiteral("”");
    }
    const QString text = items.isEmpty() ? QStringLiteral("—") : items.join(QStringLiteral(", "));
    return several ? question.question + QStringLiteral(": ") + text : text;
}

// Unlike `answerText`, a missing answer gives an empty list rather than a dash, so the approval
// summary can fall back to "Answered". Only the wording for a secret answer names its question.
QStringList answerLabels(const PromptQuestion& question, const PromptPart& prompt, bool several)
{
    const auto answer = storedAnswer(question, prompt);
    if (!answer)
        return {};
    if (isSet(answer->secret))
        return {givenText(question, several)};
    QStringList labels = pickedLabels(question, *answer);
    if (hasText(*answer))
        labels << *answer->text;
    return labels;
}

QString noteText(const PromptQuestion& question, const QString& note)
{
    return QStringLiteral("About “") + question.question + QStringLiteral("”: ") + note.trimmed();
}

QString submitTitle(const PromptPart& prompt)
{
    return prompt.kind == PromptPart::Kind::secret ? QStringLiteral("Save") : QStringLiteral("Submit");
}

// The question's own placeholder wins even when it is an empty string. Secrecy is tested before
// options, so a secret question with options still asks for the value.
QString typedAnswerPlaceholder(const PromptQuestion& question)
{
    if (question.placeholder)
        return *question.placeholder;
    if (isSet(question.secret))
        return QStringLiteral("Paste the value");
    if (!question.options.isEmpty())
        return QStringLiteral("Add details, or another answer");
    return QStringLiteral("Type your answer");
}

QString compactTextPlaceholder(const PromptQuestion& question)
{
    return question.placeholder.value_or(QStringLiteral("Add a note (optional)"));
}

} // namespace ostrel
