/*
 * Keeps prompt forms and notes in two hashes and changes both in the same way: take a copy, alter
 * it, and hand it to putForm or setNotes, which store it and signal only when it differs. submit
 * marks the form busy and starts runSubmit, which waits for the answerer and then works on a fresh
 * copy of the form. Code that changes m_forms or m_notes directly would leave the views without a
 * signal.
 */
#include "store/PromptForms.h"

namespace ostrel {

PromptForms::PromptForms(Answerer answer, QObject* parent) : QObject(parent), m_answer(std::move(answer)) {}

QString PromptForms::noteKey(const QString& messageId, const QString& questionId)
{
    return messageId + u'/' + questionId;
}

QString PromptForms::formKey(const QString& messageId, const QString& promptId)
{
    // Ids are the server's; a unit separator cannot be confused with them.
    return messageId + u'\x1f' + promptId;
}

PromptFormState PromptForms::form(const QString& messageId, const QString& promptId) const
{
    // An unknown prompt gives a default form and adds nothing to the hash, so callers need not
    // tell "absent" from "empty".
    return m_forms.value(formKey(messageId, promptId));
}

void PromptForms::putForm(const QString& messageId, const QString& promptId, PromptFormState state)
{
    const QString key = formKey(messageId, promptId);
    // An absent form compares as the default one, so putting an empty form where none is stored is
    // no change and sends no signal.
    if (m_forms.value(key) == state)
        return;
    if (state == PromptFormState{})
        m_forms.remove(key);
    else
        m_forms.insert(key, std::move(state));
    emit formChanged(messageId, promptId);
}

QVariantMap PromptForms::notesMap() const
{
    QVariantMap out;
    for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void PromptForms::setNotes(QHash<QString, QString> notes)
{
    if (notes == m_notes)
        return;
    m_notes = std::move(notes);
    emit notesChanged();
}

void PromptForms::setNote(const QString& key, const QString& text)
{
    // Edited as a copy because setNotes compares it with m_notes; a change made in place would
    // look like no change and go unannounced.
    QHash<QString, QString> notes = m_notes;
    if (text.isEmpty())
        notes.remove(key);
    else
        notes.insert(key, text);
    setNotes(std::move(notes));
}

void PromptForms::toggle(const QString& messageId, const QString& promptId, const PromptQuestion& question,
                         const QString& optionId)
{
    PromptFormState state = form(messageId, promptId);
    QSet<QString> set = state.picked.value(question.id);
    const bool pickedNow = set.contains(optionId);
    if (question.multiple.value_or(false)) {
        if (pickedNow)
            set.remove(optionId);
        else
            set.insert(optionId);
    } else {
        set = pickedNow ? QSet<QString>{} : QSet<QString>{optionId};
    }
    // Unpicking the last option leaves an empty set under the question's id, so the form no longer
    // equals the default and stays stored.
    state.picked.insert(question.id, set);
    putForm(messageId, promptId, std::move(state));
}

void PromptForms::setTyped(const QString& messageId, const QString& promptId, const QString& questionId,
                           const QString& text)
{
    PromptFormState state = form(messageId, promptId);
    state.typed.insert(questionId, text);
    putForm(messageId, promptId, std::move(state));
}

void PromptForms::dropSecrets(const QString& messageId, const PromptPart& prompt)
{
    PromptFormState state = form(messageId, prompt.id);
    for (const PromptQuestion& question : prompt.questions) {
        // In a prompt of the secret kind every question's text goes, whatever the question's own
        // flag says.
        if (question.secret.value_or(false) || prompt.kind == PromptPart::Kind::secret)
            state.typed.remove(question.id);
    }
    putForm(messageId, prompt.id, std::move(state));
}

void PromptForms::submit(const Message& message, const PromptPart& prompt, std::optional<PromptAnswers> answers)
{
    PromptFormState state = form(message.id, prompt.id);
    if (state.busy || prompt.state != PromptPart::State::open)
        return;
    state.busy = true;
    state.error.reset();
    // The busy form must be stored before the task starts, since a QCoro task runs at once up to
    // its first wait. Stored afterwards, it could overwrite the outcome of an answer that finished
    // immediately and leave the form busy for good.
    putForm(message.id, prompt.id, state);
    runSubmit(QPointer<PromptForms>(this), message, prompt, std::move(answers));
}

// Static, with message and prompt taken by value: the references given to submit may be gone by
// the time the reply comes, and so may the object itself.
QCoro::Task<> PromptForms::runSubmit(QPointer<PromptForms> self, Message message, PromptPart prompt,
                                     std::optional<PromptAnswers> answers)
{
    const bool dismissal = !answers.has_value();
    const std::optional<OstrelError> failure = co_await self->m_answer(message, prompt.id, std::move(answers));
    if (!self)
        co_return;
    // Read again rather than kept from before the wait, so that what was typed or picked meanwhile
    // survives a failure. A success clears that too.
    PromptFormState state = self->form(message.id, prompt.id);
    state.busy = false;
    if (failure) {
        state.error = failure->message;
        self->putForm(message.id, prompt.id, std::move(state));
        co_return;
    }
    state.picked.clear();
    state.typed.clear();
    // With nothing picked or typed, busy off and the error already reset by submit, this is
    // normally the default form, so putForm removes the entry.
    self->putForm(message.id, prompt.id, std::move(state));
    // Notes go only with a dismissal; after a sent answer they stay beside the questions.
    if (dismissal) {
        QHash<QString, QString> notes = self->m_notes;
        for (const PromptQuestion& question : prompt.questions)
            notes.remove(noteKey(message.id, question.id));
        self->setNotes(std::move(notes));
    }
}

} // namespace ostrel
