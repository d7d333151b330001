#pragma once
// ComposerState: the message box of one agent's chat, between its view and
// the store. It reads the agent, its draft, quote, pending files, unsent
// messages and chat error from the store and the window's AppUI, gives the
// view one ComposerLayout of what shows, and carries out what the view asks:
// editing the draft (with bullet editing), the keys, sending, stopping,
// attaching files, pictures and the clipboard, and the unsent rows' actions.
//
// Made by the Composer view, which hands it the views' services (the
// desktop's file chooser, the pending pictures' thumbnails) and binds
// `store`, `agentId` and `ui`; holds
// nothing that must outlive the view (the store keeps every value per
// agent). Main thread only. Work it starts off the main thread (reading
// files, re-encoding pictures) reports to the agent it started for, even
// when the view has moved to another agent by then.

#include <functional>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "composer/BulletEdit.h"
#include "composer/ClipboardFiles.h"
#include "composer/ComposerLayout.h"
#include "model/Agent.h"
#include "store/PendingFile.h"
#include "store/UnsentMessage.h"

class QMimeData;

namespace ostrel {

class AppUI;
class FileChooser;
class OstrelStore;
class ViewServices;

class ComposerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("window/AppUI.h")
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString agentId READ agentId WRITE setAgentId NOTIFY agentIdChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(bool hasAgent READ hasAgent NOTIFY changed)
    Q_PROPERTY(ostrel::Agent agent READ agent NOTIFY changed)
    Q_PROPERTY(QString draft READ draft NOTIFY changed)
    Q_PROPERTY(ostrel::ComposerLayout layout READ layout NOTIFY changed)
    // Lists of pendingFile and of unsentMessage values, in the store's order.
    Q_PROPERTY(QVariantList pending READ pendingList NOTIFY changed)
    Q_PROPERTY(QVariantList unsent READ unsentList NOTIFY changed)
    Q_PROPERTY(ostrel::Quote quote READ quote NOTIFY changed)

public:
    enum class Return { Send, Newline, PassOn };
    Q_ENUM(Return)
    enum class Chooser { Files, Photos };
    Q_ENUM(Chooser)

    explicit ComposerState(QObject* parent = nullptr);

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }
    OstrelStore* store() const;
    void setStore(OstrelStore* store);
    QString agentId() const { return m_agentId; }
    void setAgentId(const QString& agentId);
    AppUI* ui() const;
    void setUi(AppUI* ui);

    bool hasAgent() const { return m_agent.has_value(); }
    Agent agent() const { return m_agent.value_or(Agent()); }
    QString draft() const;
    ComposerLayout layout() const { return m_layout; }
    QList<PendingFile> pending() const;
    QList<UnsentMessage> unsent() const;
    Quote quote() const;

    // The field's text changed: stores it as the draft, and answers the
    // bullet edit to make with the smallest replacement (a
    // bulletReplacement), or undefined. `caret` is the field's cursor in
    // UTF-16; nothing is edited while text is selected or an input method
    // composes.
    Q_INVOKABLE QVariant editDraft(const QString& text, int caret, bool selecting, bool composing);
    Q_INVOKABLE static double sendOpacity(const ostrel::Palette& palette, bool canSend)
    {
        return ostrel::sendOpacity(palette, canSend);
    }
    // Whether Tab at `caret` (UTF-16) indents a bullet line rather than
    // moving on to the next control.
    Q_INVOKABLE static bool tabIndents(const QString& text, int caret) { return onBulletLine(text, caret); }
    // While the view applies a bullet edit, its own text change is stored
    // but not looked at again.
    Q_INVOKABLE void setApplyingEdit(bool applying) { m_applyingEdit = applying; }

    // Return in the message field; Send has already been tried when answered.
    Q_INVOKABLE ostrel::ComposerState::Return pressReturn(bool shift, bool composing);
    // Escape: removes the quote; false when there was none, so the key goes on.
    Q_INVOKABLE bool pressEscape();

    // Sends the draft now or queued; false when there was nothing to send.
    // Without a connection the draft stays and the chat error says so.
    Q_INVOKABLE bool send(bool queue);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void removeQuote();
    Q_INVOKABLE void removePendingFile(const ostrel::PendingFile& file);
    Q_INVOKABLE void resendUnsent(const ostrel::UnsentMessage& message);
    // Puts an unsent message back into an empty box; nothing when the box is
    // in use or the message is gone.
    Q_INVOKABLE void editUnsent(const ostrel::UnsentMessage& message);

    // Files and pictures from the clipboard; false when it held neither, so
    // Ctrl+V goes on as a paste of text. From the menu (`fromKey` false) an
    // empty clipboard is reported in the chat error. A pasted picture is
    // named and re-encoded on the worker pool and attached when that is done.
    Q_INVOKABLE bool paste(bool fromKey);
    bool pasteFrom(const QMimeData* data, bool fromKey);
    // "Choose Files" and "Pictures…": the desktop's own chooser where one
    // answers, else `ownChooserNeeded` asks the view for its own dialog. What
    // is chosen goes to the agent the chooser was opened for; a chooser that
    // fails says so in the chat error. One chooser at a time.
    Q_INVOKABLE void choose(ostrel::ComposerState::Chooser chooser);
    // The view's own dialog could not be shown.
    Q_INVOKABLE void chooserFailed();
    // Files from the file chooser.
    Q_INVOKABLE void importFiles(const QList<QUrl>& files);
    // Pictures from the picture chooser: named after their files, re-encoded
    // when the server could not show them, at most ten.
    Q_INVOKABLE void attachPhotos(const QList<QUrl>& files);

    Q_INVOKABLE void openSessionSheet();
    // "Not now" on the session-full notice: hidden for this agent while the
    // window shows this environment.
    Q_INVOKABLE void hushSessionNotice();
    // Clears a pending focus request and answers whether there was one.
    Q_INVOKABLE bool takeFocusRequest();
    // A pending picture asks to be shown large: only a picture, and only
    // while no sheet is open.
    Q_INVOKABLE bool canOpenPendingPicture(const ostrel::PendingFile& file) const;
    // Opens the picture viewer on the box's pending pictures, at `fileId`.
    Q_INVOKABLE void openPendingPicture(const QString& fileId);
    // The address of a pending picture's thumbnail; empty when the preview
    // is not a picture, and while it is decoded on the worker pool (`changed`
    // tells when it is ready).
    Q_INVOKABLE QString thumbnail(const ostrel::PendingFile& file);
    Q_INVOKABLE QString sizeText(qint64 bytes) const;
    // Where the picture chooser opens.
    Q_INVOKABLE QUrl picturesFolder() const;
    Q_INVOKABLE QString unsentHeadline(const ostrel::UnsentMessage& message) const;
    Q_INVOKABLE QString unsentSummary(const ostrel::UnsentMessage& message) const;
    // Lines the message field shows for its text's line count.
    Q_INVOKABLE int shownLines(int lines) const;

    // The clock of pasted pictures' names; tests set their own.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    void storeChanged();
    void agentIdChanged();
    void uiChanged();
    void changed();
    // Just before a message goes to the store.
    void sending();
    // No desktop chooser answered: the view shows its own.
    void ownChooserNeeded(ostrel::ComposerState::Chooser chooser);

private:
    QVariantList pendingList() const;
    QVariantList unsentList() const;
    void refresh();
    void setError(const QString& agentId, const QString& sentence);
    static QCoro::Task<> readPastedFiles(QPointer<OstrelStore> store, QList<QUrl> files, qsizetype room,
                                        QString agentId);
    static QCoro::Task<> makeThumbnail(QPointer<ComposerState> self, QUuid id, QByteArray preview);
    static QCoro::Task<> readPastedPicture(QPointer<OstrelStore> store, ClipboardTake take, QDateTime now,
                                          QString agentId);
    static QCoro::Task<> runChooser(QPointer<ComposerState> self, QPointer<OstrelStore> store, QString agentId,
                                    Chooser chooser, QDateTime now, FileChooser* desktopChooser);
    static QCoro::Task<> readPhotos(QPointer<OstrelStore> store, QList<QUrl> files, QString agentId,
                                   QDateTime now);

    ViewServices* m_services = nullptr;
    QPointer<OstrelStore> m_store;
    QString m_agentId;
    QPointer<AppUI> m_ui;
    QList<QMetaObject::Connection> m_storeConnections;
    QList<QMetaObject::Connection> m_uiConnections;
    std::optional<Agent> m_agent;
    ComposerLayout m_layout;
    bool m_applyingEdit = false;
    bool m_choosing = false;
    QHash<QUuid, QString> m_thumbnails;
    QSet<QUuid> m_makingThumbnails;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
};

} // namespace ostrel
