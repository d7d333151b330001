#pragma once
// PromptForms: what the user has done in the prompts of one store's chats,
// kept outside the views so that a row that scrolls away and comes back finds
// it again: each open prompt's picked options, typed texts, whether an answer
// is on its way and the sentence of the last failure, keyed by message id and
// prompt id; and the private notes beside the questions, keyed by message id
// + "/" + question id. Notes are never sent with an answer.
//
// Owned by its OstrelStore (`store.prompts`), which hands it the one call it
// needs (the answer to a prompt), main thread only, memory only:
// nothing here is written to the preferences or printed, since a typed answer
// can be a secret. A form's typed texts go once its answer or dismissal
// succeeded.
//
// An answer runs in a task that holds this object weakly and finds its form
// again by key when the reply comes, so it completes (and the store puts the
// answered prompt into the message) even when no view shows the prompt.

#include <functional>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "api/OstrelError.h"
#include "model/Message.h"
#include "model/PromptAnswers.h"

namespace ostrel {

// One prompt's form.
struct PromptFormState {
    PickedOptions picked;
    TypedTexts typed;
    bool busy = false;            // an answer or dismissal is on its way
    std::optional<QString> error; // the last failure's sentence
    bool operator==(const PromptFormState&) const = default;
};

class PromptForms : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store keeps its own prompt forms.")

    Q_PROPERTY(QVariantMap notes READ notesMap NOTIFY notesChanged)

public:
    // Sends the answers of a prompt of a message (none dismisses it) and
    // gives the failure, if any.
    using Answerer =
        std::function<QCoro::Task<std::optional<OstrelError>>(Message, QString, std::optional<PromptAnswers>)>;

    PromptForms(Answerer answer, QObject* parent);

    static QString noteKey(const QString& messageId, const QString& questionId);

    PromptFormState form(const QString& messageId, const QString& promptId) const;

    const QHash<QString, QString>& notes() const { return m_notes; }
    // Replaces every note at once.
    void setNotes(QHash<QString, QString> notes);
    // Stores a note; the empty text removes it.
    void setNote(const QString& key, const QString& text);

    // Picks or unpicks an option: a multiple-choice question adds or removes
    // it alone; a single-choice question holds only the option, and tapping
    // the picked option again leaves nothing picked.
    void toggle(const QString& messageId, const QString& promptId, const PromptQuestion& question,
                const QString& optionId);
    // An emptied field stays as an empty entry.
    void setTyped(const QString& messageId, const QString& promptId, const QString& questionId, const QString& text);

    // Sends the answers, or dismisses the prompt with none. Ignored while an
    // answer of the same prompt is on its way and for a prompt that is no
    // longer open. Success empties the form (and, for a dismissal, removes
    // the question's notes); a failure keeps it and sets its error.
    void submit(const Message& message, const PromptPart& prompt, std::optional<PromptAnswers> answers);

    // Forgets the typed texts of the secret questions of a prompt that closed
    // without them being sent.
    void dropSecrets(const QString& messageId, const PromptPart& prompt);

signals:
    void notesChanged();
    void formChanged(const QString& messageId, const QString& promptId);

private:
    QVariantMap notesMap() const;
    static QString formKey(const QString& messageId, const QString& promptId);
    // Stores the form (an empty one is dropped) and tells only of a change.
    void putForm(const QString& messageId, const QString& promptId, PromptFormState state);
    static QCoro::Task<> runSubmit(QPointer<PromptForms> self, Message message, PromptPart prompt,
                                   std::optional<PromptAnswers> answers);

    Answerer m_answer;
    QHash<QString, PromptFormState> m_forms;
    QHash<QString, QString> m_notes;
};

} // namespace ostrel
