/*
 * Joins one prompt of one message to its form in the store's PromptForms and offers the result to
 * a view. The setters and the forms' signals are the inputs: a new store, message id or prompt
 * runs relayout, which rebuilds the layout records and ends in formMoved, while a change of the
 * form or notes runs formMoved alone. Picks, typed texts and notes are not held here; they are
 * read from PromptForms on each call and written back to it. Without a store, reads give empty
 * values and writes do nothing.
 */
#include "prompt/PromptViewModel.h"

#include "common/Following.h"
#include "store/ChatComposer.h"
#include "store/PromptForms.h"
#include "window/Clipboard.h"

namespace ostrel {

PromptViewModel::PromptViewModel(QObject* parent) : QObject(parent)
{
    // Fills the layout records from the default prompt, so they are consistent before any setter
    // runs.
    relayout();
}

PromptForms* PromptViewModel::forms() const
{
    return m_store ? m_store->prompts() : nullptr;
}

PromptFormState PromptViewModel::state() const
{
    const PromptForms* f = forms();
    // Without forms the default state stands in, so callers need no null check of their own.
    return f ? f->form(m_message.id, m_prompt.id) : PromptFormState{};
}

// The pointer leads into m_prompt's own list and is valid only until the prompt is replaced; null
// for an unknown id.
const PromptQuestion* PromptViewModel::question(const QString& questionId) const
{
    for (const PromptQuestion& q : m_prompt.questions) {
        if (q.id == questionId)
            return &q;
    }
    return nullptr;
}

void PromptViewModel::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    // m_store has to be set before this, because forms() reads it. The ids are compared when a
    // signal arrives, so a later change of message or prompt needs no new connections.
    follow(m_formsConnections, forms(), [this](PromptForms* followed) {
        return Connections{
            connect(followed, &PromptForms::formChanged, this,
                    [this](const QString& messageId, const QString& promptId) {
                        if (messageId == m_message.id && promptId == m_prompt.id)
                            formMoved();
                    }),
            connect(followed, &PromptForms::notesChanged, this, &PromptViewModel::formMoved),
        };
    });
    emit storeChanged();
    relayout();
}

void PromptViewModel::setMessage(const Message& message)
{
    if (m_message == message)
        return;
    const bool otherMessage = m_message.id != message.id;
    m_message = message;
    emit messageChanged();
    // Within this class the layout depends only on the prompt, and the form is found by message
    // id, so other changes to the message need no relayout. The new message is still stored,
    // because submit passes it on whole.
    if (otherMessage)
        relayout();
}

void PromptViewModel::setPrompt(const PromptPart& prompt)
{
    if (m_prompt == prompt)
        return;
    m_prompt = prompt;
    emit promptChanged();
    relayout();
}

void PromptViewModel::relayout()
{
    // A secret typed into a prompt that closed unanswered is not kept.
    if (m_prompt.state != PromptPart::State::open) {
        // Runs before formMoved reads the state below. An empty message id means that no message
        // has been set yet.
        if (PromptForms* f = forms(); f && !m_message.id.isEmpty())
            f->dropSecrets(m_message.id, m_prompt);
    }
    PromptFace face = promptlayout::face(m_prompt);
    OneTapLayout oneTap = promptlayout::oneTap(m_prompt);
    QList<QuestionBlock> blocks = promptlayout::blocks(m_prompt);
    // The three records are compared and replaced together, and before the signal, so a handler
    // never sees a new face beside old blocks.
    if (face != m_face || oneTap != m_oneTap || blocks != m_blocks) {
        m_face = std::move(face);
        m_oneTap = std::move(oneTap);
        m_blocks = std::move(blocks);
        emit faceChanged();
    }
    // Runs even when the layout is unchanged, since another message id means other picks, texts
    // and notes.
    formMoved();
}

void PromptViewModel::formMoved()
{
    const PromptForms* f = forms();
    const PromptFormState s = state();
    QList<KeptNote> kept = f ? promptlayout::keptNotes(m_message.id, m_prompt, f->notes(), s.typed, s.busy)
                             : QList<KeptNote>{};
    // An equal list is not announced again, so typing inside a kept note does not by itself renew
    // the list.
    if (kept != m_keptNotes) {
        m_keptNotes = std::move(kept);
        emit keptNotesChanged();
    }
    // Counts up on every call, even when nothing visible changed. This is the only signal sent
    // here for changed picks and typed texts, so whatever shows them must read again on it.
    ++m_revision;
    emit revisionChanged();
}

bool PromptViewModel::busy() const
{
    return state().busy;
}

QString PromptViewModel::error() const
{
    return state().error.value_or(QString());
}

bool PromptViewModel::submitEnabled() const
{
    // The read-only form can never be submitted, whatever answers its prompt would yield.
    if (m_face.dismissedPlain)
        return false;
    const PromptFormState s = state();
    return collectAnswers(m_prompt, s.picked, s.typed).has_value();
}

bool PromptViewModel::isPicked(const QString& questionId, const QString& optionId) const
{
    return !m_face.dismissedPlain && state().picked.value(questionId).contains(optionId);
}

QString PromptViewModel::optionSymbol(const QString& questionId, const QString& optionId) const
{
    const PromptQuestion* q = question(questionId);
    // An unknown question counts as single choice with nothing picked, which gives the empty
    // circle.
    return promptlayout::optionSymbol(q && q->multiple.value_or(false), isPicked(questionId, optionId));
}

void PromptViewModel::toggle(const QString& questionId, const QString& optionId)
{
    const PromptQuestion* q = question(questionId);
    if (PromptForms* f = forms(); f && q && !m_face.dismissedPlain)
        f->toggle(m_message.id, m_prompt.id, *q, optionId);
}

QString PromptViewModel::typedText(const QString& questionId) const
{
    return m_face.dismissedPlain ? QString() : state().typed.value(questionId);
}

void PromptViewModel::setTyped(const QString& questionId, const QString& text)
{
    // Text equal to the stored one is not written again, so a field that echoes what it was just
    // given causes no further change in the form.
    if (PromptForms* f = forms(); f && !m_face.dismissedPlain && typedText(questionId) != text)
        f->setTyped(m_message.id, m_prompt.id, questionId, text);
}

QString PromptViewModel::note(const QString& questionId) const
{
    const PromptForms* f = forms();
    if (!f || m_face.dismissedPlain)
        return {};
    // Notes are keyed by message and question, without the prompt's id, unlike picks and typed
    // texts.
    return f->notes().value(PromptForms::noteKey(m_message.id, questionId));
}

void PromptViewModel::setNote(const QString& questionId, const QString& text)
{
    if (PromptForms* f = forms(); f && !m_face.dismissedPlain)
        f->setNote(PromptForms::noteKey(m_message.id, questionId), text);
}

void PromptViewModel::submit()
{
    PromptForms* f = forms();
    if (!f || m_face.dismissedPlain)
        return;
    const PromptFormState s = state();
    // Collects the answers afresh instead of relying on submitEnabled, so a call with answers
    // still incomplete sends nothing.
    if (auto answers = collectAnswers(m_prompt, s.picked, s.typed))
        f->submit(m_message, m_prompt, std::move(answers));
}

void PromptViewModel::dismiss()
{
    // No answers at all is how a dismissal is told apart from a submission.
    if (PromptForms* f = forms())
        f->submit(m_message, m_prompt, std::nullopt);
}

void PromptViewModel::tapOption(const QString& questionId, const QString& optionId)
{
    const PromptQuestion* q = question(questionId);
    // Any text already typed for the question goes along with the tapped option. Picks stored in
    // the form are not consulted.
    if (PromptForms* f = forms(); f && q)
        f->submit(m_message, m_prompt, compactAnswers(*q, optionId, state().typed.value(questionId)));
}

bool PromptViewModel::returnSends(const QString& questionId) const
{
    const PromptQuestion* q = question(questionId);
    // Return sends only for a lone question that is secret or has options. A lone plain question
    // without options does not send on Return, and neither does a prompt with two questions.
    return q && m_prompt.questions.size() == 1 && (q->secret.value_or(false) || !q->options.isEmpty());
}

void PromptViewModel::submitOnReturn(const QString& questionId)
{
    if (returnSends(questionId))
        submit();
}

QString PromptViewModel::keptText(const QString& questionId) const
{
    const PromptForms* f = forms();
    if (!f)
        return {};
    const QString key = PromptForms::noteKey(m_message.id, questionId);
    // Follows the same precedence as keptNotes: a stored note wins over typed text, even when the
    // note is empty.
    if (f->notes().contains(key))
        return f->notes().value(key);
    return state().typed.value(questionId);
}

void PromptViewModel::setKeptText(const QString& questionId, const QString& text)
{
    PromptForms* f = forms();
    if (!f)
        return;
    const QString key = PromptForms::noteKey(m_message.id, questionId);
    // Writes to the place keptText reads from. Always writing a note here would turn unsent typed
    // text into a note at the first edit.
    if (f->notes().contains(key))
        f->setNote(key, text);
    else
        f->setTyped(m_message.id, m_prompt.id, questionId, text);
}

QString PromptViewModel::noteCaption(bool kept, const QString& questionId) const
{
    const PromptQuestion* q = question(questionId);
    return promptlayout::noteCaption(kept, q ? q->question : QString());
}

QString PromptViewModel::noteAccessibleName(const QString& questionId) const
{
    const PromptQuestion* q = question(questionId);
    return promptlayout::noteAccessibleName(q ? q->question : QString());
}

bool PromptViewModel::putInMessageBox(const QString& questionId, const QString& text)
{
    const PromptQuestion* q = question(questionId);
    if (!m_store || !q)
        return false;
    // The result says whether the composer took the text, and the view needs it to choose the
    // right sentence from putFeedback.
    return m_store->composer()->quoteMessage(noteText(*q, text), m_message.agentId);
}

QString PromptViewModel::copyNote(const QString& questionId, const QString& text)
{
    if (const PromptQuestion* q = question(questionId))
        Clipboard::copy(noteText(*q, text));
    return promptlayout::copyFeedback();
}

} // namespace ostrel
