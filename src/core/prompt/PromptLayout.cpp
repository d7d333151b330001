/*
 * Turns a prompt's data into plain records that say which controls to show and with what text.
 * face chooses between form and summary, while oneTap and blocks describe the same questions for
 * the two form layouts; both build options with optionRows and typed fields with field, so the
 * layouts agree. keptNotes joins the prompt with the form's notes and typed texts. The other
 * functions map a flag, tone or text to a look or a sentence. Nothing is stored between calls, so
 * a caller compares the new records with its old ones to see whether anything changed.
 */
#include "prompt/PromptLayout.h"

#include <algorithm>

#include "store/PromptForms.h"

namespace ostrel::promptlayout {

namespace {

// An absent flag reads as false: a question that sets nothing is neither secret, optional nor
// multiple.
bool flagSet(const std::optional<bool>& flag)
{
    return flag.value_or(false);
}

QString kindIcon(PromptPart::Kind kind)
{
    switch (kind) {
    case PromptPart::Kind::approval: return QStringLiteral("hand.raised");
    case PromptPart::Kind::secret: return QStringLiteral("key");
    case PromptPart::Kind::question: break;
    }
    // `question` leaves the switch and takes this return, and so would a kind that has no case
    // above.
    return QStringLiteral("questionmark.bubble");
}

AnswerField field(const PromptQuestion& question, const PromptPart& prompt, QString placeholder)
{
    AnswerField out;
    out.kind = flagSet(question.secret) ? AnswerField::secret : AnswerField::plain;
    if (prompt.kind == PromptPart::Kind::question) {
        // For the question "Port?" a screen reader hears "Your answer: Port?" without options and
        // "Your own words: Port?" with them, since the field then stands beside the choices.
        out.accessibleName = (question.options.isEmpty() ? QStringLiteral("Your answer") : QStringLiteral("Your own words"))
                             + QStringLiteral(": ") + question.question;
    } else {
        out.accessibleName = placeholder;
    }
    // Moved only now, because the other branch copies the placeholder into the accessible name
    // first.
    out.placeholder = std::move(placeholder);
    return out;
}

} // namespace

PromptFace face(const PromptPart& prompt)
{
    PromptFace out;
    out.dismissedPlain = isDismissedPlainQuestion(prompt);
    // A dismissed plain question keeps its form although it is closed; any other prompt that is
    // not open falls back to the summary. The summary fields below are filled in either case.
    out.form = prompt.state == PromptPart::State::open || out.dismissedPlain;
    out.oneTap = !isMultiQuestionLayout(prompt);
    out.icon = kindIcon(prompt.kind);
    out.detail = prompt.detail.value_or(QString());
    out.code = prompt.code.value_or(QString());
    out.submitTitle = submitTitle(prompt);
    out.dismissChip = !out.dismissedPlain;
    out.footnote = prompt.kind == PromptPart::Kind::secret;
    switch (prompt.state) {
    case PromptPart::State::answered:
        out.summarySymbol = QStringLiteral("checkmark.circle");
        out.summaryColor = QStringLiteral("ok");
        break;
    case PromptPart::State::dismissed:
        out.summarySymbol = QStringLiteral("xmark.circle");
        out.summaryColor = QStringLiteral("muted");
        break;
    case PromptPart::State::open:
    // An open prompt has `form` set, so in practice this summary stands for an expired one.
    case PromptPart::State::expired:
        out.summarySymbol = QStringLiteral("clock");
        out.summaryColor = QStringLiteral("muted");
        break;
    }
    out.summaryText = summaryText(prompt);
    return out;
}

OneTapLayout oneTap(const PromptPart& prompt)
{
    OneTapLayout out;
    // The default record has `shown` false. Returning here also keeps first() from being called on
    // an empty list.
    if (prompt.questions.isEmpty())
        return out;
    const PromptQuestion& question = prompt.questions.first();
    out.shown = true;
    out.questionId = question.id;
    if (showsQuestionText(question, prompt))
        out.questionText = question.question;
    out.options = optionRows(question.options);
    // Here the question's own text flag decides whether there is a field; the list layout asks
    // takesTypedAnswer instead.
    if (flagSet(question.text))
        out.field = field(question, prompt, compactTextPlaceholder(question));
    return out;
}

AnswerField listField(const PromptQuestion& question, const PromptPart& prompt)
{
    // A default AnswerField has kind none, which means that the question has no field.
    if (!takesTypedAnswer(question, prompt))
        return {};
    // A dismissed form never shows a secret's field, not even empty.
    if (flagSet(question.secret) && isDismissedPlainQuestion(prompt))
        return {};
    return field(question, prompt, typedAnswerPlaceholder(question));
}

QList<QuestionBlock> blocks(const PromptPart& prompt)
{
    QList<QuestionBlock> out;
    out.reserve(prompt.questions.size());
    for (const PromptQuestion& question : prompt.questions) {
        QuestionBlock block;
        block.id = question.id;
        block.question = question.question;
        block.showsText = showsQuestionText(question, prompt);
        block.optional = flagSet(question.optional);
        block.monospaced = prompt.kind == PromptPart::Kind::secret;
        block.multiple = flagSet(question.multiple);
        block.options = optionRows(question.options);
        // One option with a description is enough to stack all of the question's options; an empty
        // description counts as none.
        block.stacked = std::any_of(question.options.cbegin(), question.options.cend(), [](const PromptOption& o) {
            return o.description && !o.description->isEmpty();
        });
        block.note = offersExtraText(question, prompt);
        block.field = listField(question, prompt);
        out.append(std::move(block));
    }
    return out;
}

QList<OptionRow> optionRows(const QList<PromptOption>& options)
{
    QList<OptionRow> out;
    out.reserve(options.size());
    for (const PromptOption& option : options) {
        int tone = OptionRow::none;
        // Three outcomes: no tone gives none, danger gives danger, and any other tone given gives
        // primary.
        if (option.tone)
            tone = *option.tone == PromptOption::Tone::danger ? OptionRow::danger : OptionRow::primary;
        out.append(OptionRow{option.id, option.label, option.description.value_or(QString()), tone});
    }
    return out;
}

TextButtonLook buttonLook(const Palette& palette, int tone, bool enabled, bool pressed)
{
    TextButtonLook out;
    switch (tone) {
    case OptionRow::primary:
        out.text = palette.accentInk;
        out.fill = palette.accent;
        out.border = Qt::transparent;
        break;
    case OptionRow::danger: {
        out.text = palette.danger;
        out.fill = palette.dangerWash;
        QColor border = palette.danger;
        // Halves the alpha the palette colour already has instead of setting it to 0.5: a danger
        // colour at 0.8 gets a border at 0.4.
        border.setAlphaF(border.alphaF() * 0.5f);
        out.border = border;
        break;
    }
    // Takes OptionRow::none and also any number outside the enum, since the tone arrives as a
    // plain int.
    default:
        out.text = palette.ink;
        out.fill = palette.surface;
        out.border = palette.line;
        break;
    }
    // Must follow the switch, because the disabled opacity is worked out from the chosen text and
    // fill. Disabled wins over pressed.
    out.opacity = !enabled  ? ControlLooks::disabledOpacityFor(palette, out.text, out.fill)
                  : pressed ? ControlLooks::pressedOpacity
                            : 1.0;
    return out;
}

QString optionSymbol(bool multiple, bool picked)
{
    if (multiple)
        return picked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
    return picked ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
}

// Works in question order and gives at most one entry per question. Only dismissed prompts and
// those of another kind are turned away here, so an open question prompt can yield entries too.
QList<KeptNote> keptNotes(const QString& messageId, const PromptPart& prompt, const QHash<QString, QString>& notes,
                          const TypedTexts& typed, bool busy)
{
    QList<KeptNote> out;
    if (prompt.kind != PromptPart::Kind::question || prompt.state == PromptPart::State::dismissed)
        return out;
    for (const PromptQuestion& question : prompt.questions) {
        if (flagSet(question.secret))
            continue;
        // The key's presence decides, not its text, so a stored note counts even when empty, and
        // also while busy. Only typed text is held back while busy, since it may be part of the
        // answer being sent.
        const bool fromNotes = notes.contains(PromptForms::noteKey(messageId, question.id));
        if (!fromNotes && (busy || typed.value(question.id).isEmpty()))
            continue;
        out.append(KeptNote{question.id, question.question, fromNotes});
    }
    return out;
}

QString noteCaption(bool kept, const QString& question)
{
    if (kept)
        return QStringLiteral("Not sent: your words about “") + question + QStringLiteral("”");
    return QStringLiteral("Note for the chat. Not part of this answer, and not sent with it.");
}

QString notePlaceholder(bool enabled)
{
    return enabled ? QStringLiteral("Anything the choices cannot say") : QString();
}

QString noteAccessibleName(const QString& question)
{
    return QStringLiteral("Note for the chat, not part of the answer: ") + question;
}

QString summaryTail(const QString& summary)
{
    return summary.isEmpty() ? QString() : QStringLiteral("·  ") + summary;
}

QString summaryAccessibleName(const QString& title, const QString& summary)
{
    // The separator appears only between two non-empty parts, so a screen reader gets no stray
    // dot; with both empty the result is the empty title.
    if (summary.isEmpty())
        return title;
    if (title.isEmpty())
        return summary;
    return title + QStringLiteral(" · ") + summary;
}

bool noteIsEmpty(const QString& note)
{
    return note.trimmed().isEmpty();
}

double noteButtonOpacity(const Palette& palette, bool empty, bool enabled)
{
    // Either reason alone fades the button, and both together fade it no further.
    if (!empty && enabled)
        return 1.0;
    // The Chip style's text and fill are the colours on which the faded label has to stay
    // readable.
    const TextButtonLook chip = ControlLooks::textButton(palette, ControlLooks::ButtonStyle::Chip, true, false);
    return ControlLooks::disabledOpacityFor(palette, chip.text, chip.fill);
}

QString putFeedback(bool done)
{
    return done ? QStringLiteral("Now in the message box. Not sent yet.")
                : QStringLiteral("The message box is in use, so the note stays here. Copy it instead.");
}

QString copyFeedback()
{
    return QStringLiteral("Copied. The note stays here.");
}

QString secretToggleSymbol(bool shown)
{
    // The symbol shows what a press will do, not the present state: a visible value gets the
    // slashed eye, matching "Hide" below.
    return shown ? QStringLiteral("eye.slash") : QStringLiteral("eye");
}

QString secretToggleHelp(bool shown)
{
    return shown ? QStringLiteral("Hide") : QStringLiteral("Show");
}

QString secretToggleName(bool shown)
{
    return shown ? QStringLiteral("Hide the value") : QStringLiteral("Show the value");
}

} // namespace ostrel::promptlayout
