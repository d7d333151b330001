/*
 * Connects the message box's view to the store, for one agent at a time. Changes in the store, the
 * agent id or the window lead to refresh(), which rebuilds the layout through composerLayout() and
 * emits one signal. User actions go the other way, into the store's ChatComposer, mostly under the
 * current agent id. Slow reading of files and pictures runs in coroutines off the main thread;
 * they carry the agent id they began with and hold their objects weakly, testing them again after
 * each wait. Without a store, actions do nothing and getters return empty values.
 */
#include "composer/ComposerState.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStandardPaths>

#include "api/OstrelError.h"
#include "common/Following.h"
#include "composer/ClipboardFiles.h"
#include "composer/PendingThumbnails.h"
#include "model/TimeTexts.h"
#include "platform/FileChooser.h"
#include "platform/OffThread.h"
#include "settings/ViewServices.h"
#include "store/AgentOperations.h"
#include "store/ChatComposer.h"
#include "store/OstrelStore.h"
#include "window/AppUI.h"
#include "window/Clipboard.h"

namespace ostrel {

namespace {

// The picture chooser hands over at most this many pictures at once.
constexpr qsizetype kMaxChosenPhotos = 10;

} // namespace

ComposerState::ComposerState(QObject* parent) : QObject(parent) {}

OstrelStore* ComposerState::store() const
{
    return m_store;
}

AppUI* ComposerState::ui() const
{
    return m_ui;
}

void ComposerState::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow(m_storeConnections, store ? store->composer() : nullptr, this, &ComposerState::refresh,
           &ChatComposer::draftsChanged, &ChatComposer::quotesChanged, &ChatComposer::pendingChanged,
           &ChatComposer::unsentChanged, &ChatComposer::chatErrorsChanged);
    // Agents live in the store, not in its composer, so this signal is connected separately and
    // kept in the same list.
    if (store)
        m_storeConnections.append(connect(store, &OstrelStore::agentsChanged, this, &ComposerState::refresh));
    // The cached thumbnails were made for the previous store's pending files.
    m_thumbnails.clear();
    emit storeChanged();
    // Also runs for a null store, which resets the layout to its defaults.
    refresh();
}

void ComposerState::setAgentId(const QString& agentId)
{
    if (m_agentId == agentId)
        return;
    m_agentId = agentId;
    emit agentIdChanged();
    refresh();
}

void ComposerState::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    // Two objects are followed here, because the layout depends on both the hushed sessions and
    // the window's bottom inset.
    follow(m_uiConnections, ui, [this](AppUI* followed) {
        WindowLayout* layout = followed->layout();
        return Connections{connect(followed, &AppUI::hushedSessionsChanged, this, &ComposerState::refresh),
                           connect(layout, &WindowLayout::bottomInsetChanged, this, &ComposerState::refresh)};
    });
    emit uiChanged();
    refresh();
}

QString ComposerState::draft() const
{
    // value() gives an empty text for an agent without a draft, so callers cannot tell an absent
    // draft from an empty one.
    return m_store ? m_store->composer()->drafts().value(m_agentId) : QString();
}

QList<PendingFile> ComposerState::pending() const
{
    return m_store ? m_store->composer()->pending().value(m_agentId) : QList<PendingFile>();
}

QList<UnsentMessage> ComposerState::unsent() const
{
    return m_store ? m_store->composer()->unsent().value(m_agentId) : QList<UnsentMessage>();
}

QVariantList ComposerState::pendingList() const
{
    QVariantList out;
    for (const PendingFile& file : pending())
        out.append(QVariant::fromValue(file));
    return out;
}

QVariantList ComposerState::unsentList() const
{
    QVariantList out;
    for (const UnsentMessage& message : unsent())
        out.append(QVariant::fromValue(message));
    return out;
}

Quote ComposerState::quote() const
{
    // An agent without a quote yields a default Quote; the layout's hasQuote tells the two apart.
    return m_store ? m_store->composer()->quotes().value(m_agentId) : Quote();
}

void ComposerState::refresh()
{
    // One notification for every change: the view reads all of it anew.
    m_agent = m_store ? m_store->findAgent(m_agentId) : std::nullopt;
    // An id the store does not know is treated like having no store: the view gets the default
    // layout, with sending off.
    if (m_store && m_agent) {
        const ChatComposer& composer = *m_store->composer();
        ComposerInputs inputs;
        inputs.draft = composer.drafts().value(m_agentId);
        inputs.pending = composer.pending().value(m_agentId);
        // Looked up with constFind() because value() would return a default Quote, and the layout
        // would then show a quote chip for nothing.
        if (auto q = composer.quotes().constFind(m_agentId); q != composer.quotes().constEnd())
            inputs.quote = *q;
        if (auto e = composer.chatErrors().constFind(m_agentId); e != composer.chatErrors().constEnd())
            inputs.chatError = *e;
        // Without a window nothing counts as hushed and the inset is 0, which leaves the full
        // bottom padding of 14.
        inputs.hushed = m_ui && m_ui->hushedSessions().contains(m_agentId);
        inputs.bottomInset = m_ui ? m_ui->layout()->bottomInset() : 0;
        inputs.agents = m_store->agents();
        m_layout = composerLayout(*m_agent, inputs);
    } else {
        m_layout = ComposerLayout();
    }
    emit changed();
}

void ComposerState::setError(const QString& agentId, const QString& sentence)
{
    if (m_store)
        m_store->composer()->setChatError(agentId, sentence);
}

// ---- the draft and the keys ----------------------------------------------------

QVariant ComposerState::editDraft(const QString& text, int caret, bool selecting, bool composing)
{
    // An empty result tells the caller that there is no replacement to apply to the field.
    if (!m_store || m_agentId.isEmpty())
        return {};
    // Copied before setDraft() overwrites it, since bulletEdit() below compares the old text with
    // the new.
    const QString before = draft();
    // An unchanged text (the field taking the draft it was given) writes
    // nothing: an absent draft stays absent.
    if (before == text)
        return {};
    m_store->composer()->setDraft(m_agentId, text);
    // The draft is already saved at this point; only the bullet handling is skipped, as changing
    // the text under a selection or an open composition would disturb it.
    if (m_applyingEdit || selecting || composing)
        return {};
    // The caret is converted to the position bulletEdit() takes; if that fails, the text stands as
    // typed.
    const std::optional<int> at = caretInCharacters(text, caret);
    if (!at)
        return {};
    const std::optional<BulletEdit> edit = bulletEdit(before, text, *at, false);
    if (!edit)
        return {};
    // Handed back to the caller and not stored here, so the saved draft is still the text as
    // typed.
    return QVariant::fromValue(bulletReplacement(text, *edit));
}

ComposerState::Return ComposerState::pressReturn(bool shift, bool composing)
{
    // The result of send() is not passed on: Return::Send comes back even when sending was
    // refused, so Return on an empty draft does not become a line break.
    switch (returnAction(shift, composing)) {
    case ReturnAction::send:
        send(false);
        return Return::Send;
    case ReturnAction::newline:
        return Return::Newline;
    case ReturnAction::passOn:
        break;
    }
    return Return::PassOn;
}

bool ComposerState::pressEscape()
{
    // False means there was no quote to remove, so the caller can let Escape do something else.
    if (!m_store || !m_store->composer()->quotes().contains(m_agentId))
        return false;
    m_store->composer()->removeQuote(m_agentId);
    return true;
}

// ---- sending and the rows ------------------------------------------------------

bool ComposerState::send(bool queue)
{
    if (!m_store || !m_agent)
        return false;
    // Read afresh: the view's copy may be a redraw behind.
    if (!canSendDraft(draft(), pending()))
        return false;
    if (!m_store->client() || m_store->status() != OstrelStore::Status::ready) {
        // Nothing leaves, so nothing may look sent: the draft stays.
        setError(m_agentId, OstrelError::notConnected().message);
        return false;
    }
    // Emitted only once every check has passed, and before sendMessage(), so directly connected
    // listeners run ahead of whatever sending changes.
    emit sending();
    m_store->composer()->sendMessage(m_agentId, queue);
    return true;
}

void ComposerState::stop()
{
    if (m_store && !m_agentId.isEmpty())
        m_store->agentOps()->stopAgent(m_agentId);
}

void ComposerState::removeQuote()
{
    if (m_store)
        m_store->composer()->removeQuote(m_agentId);
}

void ComposerState::removePendingFile(const PendingFile& file)
{
    if (m_store)
        m_store->composer()->removePendingFile(file, m_agentId);
}

void ComposerState::resendUnsent(const UnsentMessage& message)
{
    if (m_store)
        m_store->composer()->resendUnsent(message, m_agentId);
}

void ComposerState::editUnsent(const UnsentMessage& message)
{
    if (!m_store)
        return;
    ChatComposer& composer = *m_store->composer();
    // Asked of the store at the moment of the click, as the layout's canRestore may be older than
    // the box's present contents.
    if (!composer.canRestoreToComposer(m_agentId))
        return;
    // Restored only if the row was really removed: a second click on the same row finds nothing to
    // remove and cannot bring the message back twice.
    if (composer.removeUnsent(message.id, m_agentId))
        composer.restoreToComposer(message, m_agentId);
}

// ---- files and pictures --------------------------------------------------------

bool ComposerState::paste(bool fromKey)
{
    return pasteFrom(Clipboard::contents(), fromKey);
}

bool ComposerState::pasteFrom(const QMimeData* data, bool fromKey)
{
    // True means the paste was taken over, though reading may still be going on; false leaves it
    // to the caller, for instance to paste text into the field.
    if (!m_store || m_agentId.isEmpty())
        return false;
    ClipboardTake take = data ? takeClipboard(*data) : ClipboardTake{};
    if (take.isText || !take.hasContents()) {
        // A key press without files or pictures may be an ordinary text paste, so only a paste
        // asked for in another way reports the lack.
        if (!fromKey)
            setError(m_agentId, QStringLiteral("There is no file or picture on the clipboard."));
        return false;
    }
    // Without file addresses the contents must be picture data, which needs decoding instead of
    // reading from disk.
    if (take.files.isEmpty()) {
        // The time and the agent id are fixed now, so switching chats during the read does not
        // send the picture to another chat.
        readPastedPicture(QPointer<OstrelStore>(m_store.data()), std::move(take), m_now(), m_agentId);
        return true;
    }
    // Counts what is already pending: with three files waiting, three fewer may be read. The
    // number is taken when the paste starts, before the wait.
    const qsizetype room = kMaxPendingFiles - pending().size();
    readPastedFiles(QPointer<OstrelStore>(m_store.data()), take.files, room, m_agentId);
    return true;
}

// Takes its arguments by value because the coroutine outlives the call that started it. The weak
// store pointer is tested after the wait, as the store may have been destroyed meanwhile.
QCoro::Task<> ComposerState::readPastedPicture(QPointer<OstrelStore> store, ClipboardTake take, QDateTime now,
                                              QString agentId)
{
    // Named first (a capturing lambda inside co_await corrupts memory in g++ 12).
    auto work = [take = std::move(take), now]() mutable { return pasteContents(std::move(take), now); };
    const std::optional<PasteContents> contents = co_await offMainThread(std::move(work));
    if (!store)
        co_return;
    if (!contents || contents->images.isEmpty()) {
        store->composer()->setChatError(agentId, QStringLiteral("There is no file or picture on the clipboard."));
        co_return;
    }
    store->composer()->attachFiles(contents->images, agentId);
}

QCoro::Task<> ComposerState::readPastedFiles(QPointer<OstrelStore> store, QList<QUrl> files, qsizetype room,
                                            QString agentId)
{
    struct Pasted {
        QList<OutgoingFile> read;
        std::optional<QString> error;
    };
    // Touches only its own copies, since it runs off the main thread; the store is reached after
    // the wait.
    auto work = [files, room] {
        const QList<LocalFileRead> reads = readLocalFiles(files, room);
        Pasted out;
        for (const LocalFileRead& one : reads) {
            if (one.outcome == LocalFileRead::Outcome::read)
                out.read.append(one.file);
        }
        // Built from all the reads, including the failed ones left out of `read`.
        out.error = pastedFilesError(reads);
        return out;
    };
    const Pasted pasted = co_await offMainThread(std::move(work));
    if (!store)
        co_return;
    // The readable files are attached whether or not others failed, so one bad file does not hold
    // back the rest.
    store->composer()->attachFiles(pasted.read, agentId);
    if (pasted.error)
        store->composer()->setChatError(agentId, pasted.error);
}

void ComposerState::choose(Chooser chooser)
{
    // m_choosing allows one desktop chooser at a time; a further request is ignored until the
    // first returns.
    if (!m_store || m_agentId.isEmpty() || m_choosing)
        return;
    FileChooser* desktopChooser = m_services ? m_services->fileChooser() : nullptr;
    // With no desktop chooser the view is asked to open its own. m_choosing stays false on this
    // path, as no coroutine would clear it.
    if (!desktopChooser) {
        emit ownChooserNeeded(chooser);
        return;
    }
    // Set before the call because the coroutine starts running at once: if the chooser answered
    // without waiting, setting the flag afterwards would leave it on for good.
    m_choosing = true;
    runChooser(QPointer<ComposerState>(this), QPointer<OstrelStore>(m_store.data()), m_agentId, chooser, m_now(),
               desktopChooser);
}

// `self` serves the flag, the start folder and the fallback signal, while the results go through
// `store`. Files chosen after the composer is gone therefore still reach the chat they were meant
// for.
QCoro::Task<> ComposerState::runChooser(QPointer<ComposerState> self, QPointer<OstrelStore> store, QString agentId,
                                        Chooser chooser, QDateTime now, FileChooser* desktopChooser)
{
    FileChooserRequest request;
    request.multiple = true;
    if (chooser == Chooser::Photos) {
        request.title = QStringLiteral("Pictures");
        if (self)
            request.folder = self->picturesFolder();
        request.filterName = QStringLiteral("Pictures");
        request.mimeTypes = {QStringLiteral("image/png"),  QStringLiteral("image/jpeg"), QStringLiteral("image/gif"),
                             QStringLiteral("image/webp"), QStringLiteral("image/heic"), QStringLiteral("image/heif"),
                             QStringLiteral("image/tiff"), QStringLiteral("image/bmp")};
    } else {
        request.title = QStringLiteral("Choose Files");
    }
    const FileChooserResult result = co_await desktopChooser->choose(std::move(request));
    // Cleared before the store is tested, so a store that vanished meanwhile does not block later
    // choosing.
    if (self)
        self->m_choosing = false;
    if (!store)
        co_return;
    switch (result.outcome) {
    case FileChooserResult::Outcome::chosen:
        // Pictures are cut to the limit and go through decoding: of 14 chosen, the first 10
        // continue. Other files are handed to the store as local addresses.
        if (chooser == Chooser::Photos)
            readPhotos(store, result.files.mid(0, kMaxChosenPhotos), agentId, now);
        else
            store->composer()->attachLocalFiles(result.files, agentId);
        break;
    case FileChooserResult::Outcome::cancelled:
        break;
    case FileChooserResult::Outcome::unavailable:
        // Only if the same chat is still open: the view's own chooser delivers to the current
        // agent, so after a switch its files would land in the wrong chat.
        if (self && self->m_agentId == agentId)
            emit self->ownChooserNeeded(chooser);
        break;
    case FileChooserResult::Outcome::failed:
        store->composer()->setChatError(agentId, FileChooser::failedText);
        break;
    }
}

void ComposerState::chooserFailed()
{
    if (!m_agentId.isEmpty())
        setError(m_agentId, FileChooser::failedText);
}

void ComposerState::importFiles(const QList<QUrl>& files)
{
    if (m_store && !m_agentId.isEmpty())
        m_store->composer()->attachLocalFiles(files, m_agentId);
}

void ComposerState::attachPhotos(const QList<QUrl>& files)
{
    if (!m_store || m_agentId.isEmpty() || files.isEmpty())
        return;
    // The same limit as for the desktop chooser, so both ways in behave alike.
    readPhotos(QPointer<OstrelStore>(m_store.data()), files.mid(0, kMaxChosenPhotos), m_agentId, m_now());
}

QCoro::Task<> ComposerState::readPhotos(QPointer<OstrelStore> store, QList<QUrl> files, QString agentId,
                                       QDateTime now)
{
    // Decoding and re-encoding pictures is slow: all of it off the main thread.
    auto work = [files, now] {
        QList<OutgoingFile> out;
        // The room equals the number of files, as the callers have already cut the list.
        const QList<LocalFileRead> reads = readLocalFiles(files, files.size());
        for (const LocalFileRead& one : reads) {
            if (one.outcome != LocalFileRead::Outcome::read)
                continue;
            // The number counts the pictures kept so far, not the place in the list: if the second
            // of three cannot be read, the third gets number 2.
            out.append(attachablePicture(one.file.data, one.file.type, one.file.name, QStringLiteral("Photo"),
                                         int(out.size()) + 1, now));
        }
        return out;
    };
    const QList<OutgoingFile> read = co_await offMainThread(std::move(work));
    if (!store)
        co_return;
    store->composer()->attachFiles(read, agentId);
    // Unreadable pictures were skipped above, so a shorter result means some failed: 2 read out of
    // 3 gives the message, with those 2 already attached.
    if (read.size() < files.size())
        store->composer()->setChatError(agentId, QStringLiteral("Some photos could not be read."));
}

// ---- the window ----------------------------------------------------------------

void ComposerState::openSessionSheet()
{
    if (m_ui && !m_agentId.isEmpty())
        m_ui->sheets()->show(WindowSheets::SheetKind::Session, m_agentId);
}

void ComposerState::hushSessionNotice()
{
    if (!m_ui || m_agentId.isEmpty())
        return;
    // A copy is extended and handed back through the setter, which keeps the sessions hushed
    // earlier for other agents.
    QSet<QString> hushed = m_ui->hushedSessions();
    hushed.insert(m_agentId);
    m_ui->setHushedSessions(hushed);
}

// Works once per request: the wish is cleared as it is reported, so a second call returns false
// and focus is not taken again.
bool ComposerState::takeFocusRequest()
{
    if (!m_ui || !m_ui->wantsMessageFocus())
        return false;
    m_ui->setWantsMessageFocus(false);
    return true;
}

bool ComposerState::canOpenPendingPicture(const PendingFile& file) const
{
    // While another sheet is open no picture can be opened over it.
    if (m_ui && m_ui->sheets()->kind() != WindowSheets::SheetKind::None)
        return false;
    if (!file.preview)
        return false;
    // The picture's header, not its pixels: a click decodes no photo here.
    QBuffer buffer;
    buffer.setData(*file.preview);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Both tests are needed: a format may be recognised while its header gives no usable size.
    return reader.canRead() && reader.size().isValid();
}

void ComposerState::openPendingPicture(const QString& fileText)
{
    // Text that is not a valid id parses to a null QUuid, and the call ends there.
    const QUuid fileId(fileText);
    if (!m_ui || fileId.isNull())
        return;
    // Gathers every pending file with a preview, so the gallery holds the neighbours of the
    // clicked picture too. Files without a preview are left out.
    QList<PreviewImage> images;
    std::optional<PreviewImage> chosen;
    for (const PendingFile& file : pending()) {
        if (!file.preview)
            continue;
        PreviewImage image{PreviewImage::Pending{file.id, *file.preview}, file.name, std::nullopt};
        // Has to copy before the move below empties `image`.
        if (file.id == fileId)
            chosen = image;
        images.append(std::move(image));
    }
    // If the file was removed before the click arrived, nothing matches and no gallery opens.
    if (chosen)
        m_ui->sheets()->setGallery(ImageGallery::forImage(*chosen, images));
}

// Answers at once with what is cached and starts the making of a missing thumbnail. The text is
// empty until then; the changed() signal sent on completion makes the view ask again.
QString ComposerState::thumbnail(const PendingFile& file)
{
    if (!file.preview)
        return {};
    // An empty entry counts as found too, so a thumbnail that came out empty is not tried again on
    // each redraw.
    if (auto cached = m_thumbnails.constFind(file.id); cached != m_thumbnails.constEnd())
        return *cached;
    if (!m_makingThumbnails.contains(file.id)) {
        // Marked before the work starts, because makeThumbnail() removes the mark itself and may
        // finish within the call. Redraws in the meantime find the mark and start no second job.
        m_makingThumbnails.insert(file.id);
        makeThumbnail(QPointer<ComposerState>(this), file.id, *file.preview);
    }
    // Looked up again instead of returning empty, for the case that the work finished within the
    // call above.
    return m_thumbnails.value(file.id);
}

QCoro::Task<> ComposerState::makeThumbnail(QPointer<ComposerState> self, QUuid id, QByteArray preview)
{
    auto work = [preview = std::move(preview)] { return PendingThumbnails::square(preview); };
    const QImage square = co_await offMainThread(std::move(work));
    if (!self)
        co_return;
    self->m_makingThumbnails.remove(id);
    PendingThumbnails* thumbnails = self->m_services ? self->m_services->parts().pendingThumbnails : nullptr;
    // Stored even when there is nowhere to keep the picture; the empty text then ends the attempts
    // for this file.
    self->m_thumbnails.insert(id, thumbnails ? thumbnails->keep(id, square) : QString());
    // Work that was done before it was awaited lands here inside thumbnail(),
    // which a chip calls while the pending list is being built: telling that
    // list now would rebuild it from within itself.
    QMetaObject::invokeMethod(self.data(), &ComposerState::changed, Qt::QueuedConnection);
}

QUrl ComposerState::picturesFolder() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // An empty address leaves the chooser without a start folder when the system names none.
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

QString ComposerState::sizeText(qint64 bytes) const
{
    return byteCountText(bytes);
}

QString ComposerState::unsentHeadline(const UnsentMessage& message) const
{
    // The namespace is required: inside the class the bare name means this method, which would
    // call itself without end.
    return ostrel::unsentHeadline(message);
}

QString ComposerState::unsentSummary(const UnsentMessage& message) const
{
    return ostrel::unsentSummary(message);
}

int ComposerState::shownLines(int lines) const
{
    return ostrel::shownLines(lines);
}

} // namespace ostrel
