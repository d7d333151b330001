#pragma once
// PromptViewModel: the door between one prompt's view and the store. Made by
// the view with the store, the message that holds the prompt and the prompt;
// it reads and writes the prompt's form in `store.prompts` (so that the
// view, which the chat's list makes and destroys as it scrolls, holds nothing
// the user did) and gives the view its layout. Main thread.
//
// The layout records change only when the prompt does; picks, typed texts
// and notes are read through the functions below, which views bind to
// together with `revision`, so a keystroke never rebuilds a field.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "model/Message.h"
#include "prompt/PromptLayout.h"
#include "store/OstrelStore.h"
#include "store/PromptForms.h"

namespace ostrel {


class PromptViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::Message message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(ostrel::PromptPart prompt READ prompt WRITE setPrompt NOTIFY promptChanged)
    Q_PROPERTY(ostrel::PromptFace face READ face NOTIFY faceChanged)
    Q_PROPERTY(ostrel::OneTapLayout oneTap READ oneTap NOTIFY faceChanged)
    Q_PROPERTY(QList<ostrel::QuestionBlock> blocks READ blocks NOTIFY faceChanged)
    Q_PROPERTY(QList<ostrel::KeptNote> keptNotes READ keptNotes NOTIFY keptNotesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY revisionChanged)
    Q_PROPERTY(QString error READ error NOTIFY revisionChanged)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY revisionChanged)
    // Moves on with every change of the form or the notes.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit PromptViewModel(QObject* parent = nullptr);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    const Message& message() const { return m_message; }
    void setMessage(const Message& message);
    const PromptPart& prompt() const { return m_prompt; }
    void setPrompt(const PromptPart& prompt);

    const PromptFace& face() const { return m_face; }
    const OneTapLayout& oneTap() const { return m_oneTap; }
    const QList<QuestionBlock>& blocks() const { return m_blocks; }
    const QList<KeptNote>& keptNotes() const { return m_keptNotes; }
    bool busy() const;
    QString error() const;
    // A required question unanswered, or a dismissed form, disables Submit.
    bool submitEnabled() const;
    int revision() const { return m_revision; }

    // ---- the form ---------------------------------------------------------
    // Nothing reads as picked or typed in a dismissed form.
    Q_INVOKABLE bool isPicked(const QString& questionId, const QString& optionId) const;
    Q_INVOKABLE QString optionSymbol(const QString& questionId, const QString& optionId) const;
    Q_INVOKABLE void toggle(const QString& questionId, const QString& optionId);
    Q_INVOKABLE QString typedText(const QString& questionId) const;
    Q_INVOKABLE void setTyped(const QString& questionId, const QString& text);
    Q_INVOKABLE QString note(const QString& questionId) const;
    // The empty text removes the note.
    Q_INVOKABLE void setNote(const QString& questionId, const QString& text);

    // Sends every answer (the Submit button), when the form is complete.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void dismiss();
    // One-tap: answers at once with that option and the trimmed typed text.
    Q_INVOKABLE void tapOption(const QString& questionId, const QString& optionId);
    // Return in a list-layout field sends only a single question that is
    // secret or has options.
    Q_INVOKABLE void submitOnReturn(const QString& questionId);
    Q_INVOKABLE bool returnSends(const QString& questionId) const;

    // ---- kept notes and the note box -----------------------------------------
    // A kept note's text: its note, or the text typed but never sent.
    Q_INVOKABLE QString keptText(const QString& questionId) const;
    Q_INVOKABLE void setKeptText(const QString& questionId, const QString& text);
    Q_INVOKABLE QString noteCaption(bool kept, const QString& questionId) const;
    Q_INVOKABLE QString noteAccessibleName(const QString& questionId) const;
    // Puts the note, with its question, into the agent's message box when
    // that is untouched; answers whether it went in.
    Q_INVOKABLE bool putInMessageBox(const QString& questionId, const QString& text);
    // Copies the note, with its question; gives the sentence to show.
    Q_INVOKABLE QString copyNote(const QString& questionId, const QString& text);

signals:
    void storeChanged();
    void messageChanged();
    void promptChanged();
    void faceChanged();
    void keptNotesChanged();
    void revisionChanged();

private:
    PromptForms* forms() const;
    PromptFormState state() const;
    const PromptQuestion* question(const QString& questionId) const;
    void relayout();
    void formMoved();

    QPointer<OstrelStore> m_store;
    Message m_message;
    PromptPart m_prompt;
    PromptFace m_face;
    OneTapLayout m_oneTap;
    QList<QuestionBlock> m_blocks;
    QList<KeptNote> m_keptNotes;
    int m_revision = 0;
    QList<QMetaObject::Connection> m_formsConnections;
};

} // namespace ostrel
