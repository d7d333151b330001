/*
 * Decides what a click on a file link or a picture does, and serves as the link router's file
 * rules. Router signals lead to `activateFile`, `activatePicture` or `pictureMenu`; `context` then
 * tells whether a path is looked up on this computer or asked of the server through RelativeFiles.
 * The outcome is an open or revealed file, a gallery, or a menu kept with its callback until
 * `choose` or `dismissMenu`. File checks for clicks run off the main thread, and the coroutines
 * test a QPointer to the host after waiting, because the host may be gone by then.
 */
#include "files/FileLinkHost.h"

#include <QDir>
#include <QHash>
#include <QGuiApplication>

#include "api/OstrelClient.h"
#include "common/Following.h"
#include "files/FileLinkResolver.h"
#include "files/FileLinks.h"
#include "files/FileOpening.h"
#include "files/PictureRules.h"
#include "platform/FileDesk.h"
#include "settings/ViewServices.h"
#include "platform/OffThread.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"
#include "window/AppUI.h"
#include "window/Clipboard.h"

namespace ostrel {

using filelinkmenus::Action;

FileLinkHost::FileLinkHost(QObject* parent)
    : QObject(parent)
{
}

FileLinkHost::FileLinkHost(ViewServices& services, QObject* parent)
    : QObject(parent)
{
    setServices(&services);
}

void FileLinkHost::setServices(ViewServices* services)
{
    if (m_services == services)
        return;
    // Without this, answers from the replaced resolver would go on triggering `rulesChanged`.
    if (m_resolver)
        disconnect(m_resolver, nullptr, this, nullptr);
    m_services = services;
    m_resolver = services ? services->parts().fileLinks : nullptr;
    if (m_resolver)
        connect(m_resolver, &FileLinkResolver::answered, this, &FileLinkHost::rulesChanged);
    rulesChanged();
}

FileDesk* FileLinkHost::desk() const
{
    return m_services ? m_services->fileDesk() : nullptr;
}

FileLinkHost::~FileLinkHost()
{
    // The router holds a pointer to this object, so it is taken back here. The comparison leaves
    // the rules alone when another host has registered since.
    if (m_router && m_router->fileRules() == this)
        m_router->setFileRules(nullptr);
}

void FileLinkHost::setRouter(LinkRouter* router)
{
    if (m_router == router)
        return;
    if (m_router && m_router->fileRules() == this)
        m_router->setFileRules(nullptr);
    m_router = router;
    follow(m_routerConnections, router, [this](LinkRouter* followed) {
        // The modifier keys are read when the signal arrives, since the signals do not carry them.
        // Where a message comes along, it is passed on so the gallery can show its other pictures
        // too.
        return Connections{
            connect(followed, &LinkRouter::fileLinkRequested, this,
                    [this](const QString& path) { activateFile(path, int(QGuiApplication::keyboardModifiers())); }),
            connect(followed, &LinkRouter::messageFileRequested, this,
                    [this](const QString& path, const Message& message) {
                        activateFile(path, int(QGuiApplication::keyboardModifiers()), message);
                    }),
            connect(followed, &LinkRouter::pictureLinkRequested, this,
                    [this](const QString& target, const QString& alt) {
                        activatePicture(target, alt, std::nullopt,
                                        QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
                    }),
            connect(followed, &LinkRouter::messagePictureRequested, this,
                    [this](const QString& target, const QString& alt, const Message& message) {
                        activatePicture(target, alt, message,
                                        QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
                    }),
            connect(followed, &LinkRouter::pictureMenuRequested, this, &FileLinkHost::pictureMenu),
        };
    });
    if (m_router)
        m_router->setFileRules(this);
    emit routerChanged();
}

void FileLinkHost::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    // The permit follows the server's flags and the store's moment.
    follow(m_storeConnections, store, [this](OstrelStore* followed) {
        // `kindsChanged` belongs here because `pathOfCode` answers from the kinds known so far: a
        // path that was plain text can become a link once its kind arrives.
        return Connections{
            connect(followed->server(), &StoreServer::filesChanged, this, &FileLinkHost::rulesChanged),
            connect(followed, &OstrelStore::statusChanged, this, &FileLinkHost::rulesChanged),
            connect(RelativeFiles::of(followed), &RelativeFiles::kindsChanged, this, &FileLinkHost::rulesChanged),
        };
    });
    emit storeChanged();
    rulesChanged();
}

void FileLinkHost::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void FileLinkHost::setServerOnThisComputer(bool local)
{
    if (m_isLocal == local)
        return;
    m_isLocal = local;
    emit contextChanged();
    rulesChanged();
}

void FileLinkHost::setWorkspaceFolder(const QString& folder)
{
    if (m_workspaceFolder == folder)
        return;
    m_workspaceFolder = folder;
    emit contextChanged();
    rulesChanged();
}

void FileLinkHost::setEnvironmentName(const QString& name)
{
    if (m_environmentName == name)
        return;
    m_environmentName = name;
    emit contextChanged();
    rulesChanged();
}

void FileLinkHost::rulesChanged()
{
    // The pointer stays the same; the repeated call is itself the notice that answers may differ.
    // A host whose place was taken by another stays quiet, so a late signal cannot push the newer
    // one out.
    if (m_router && m_router->fileRules() == this)
        m_router->setFileRules(this);
}

RelativeFiles* FileLinkHost::relative() const
{
    // A known Workspace folder means paths can be looked up directly, so the server is left out.
    // Callers get null in that case, without a store, and without a permit.
    if (!m_store || !m_workspaceFolder.isEmpty())
        return nullptr;
    RelativeFiles* files = RelativeFiles::of(m_store);
    return files->hasPermit() ? files : nullptr;
}

LocalFileContext FileLinkHost::context() const
{
    // A snapshot made afresh for each use, so a coroutine that needs current values after waiting
    // has to call this again. An empty folder leaves `workspaceFolder` unset instead of passing on
    // an empty path.
    LocalFileContext c;
    c.isLocal = m_isLocal;
    if (!m_workspaceFolder.isEmpty())
        c.workspaceFolder = m_workspaceFolder;
    c.relative = relative();
    c.environmentName = m_environmentName.isEmpty() ? QStringLiteral("that computer") : m_environmentName;
    return c;
}

std::optional<QString> FileLinkHost::pathOfLink(const QString& target) const
{
    return filelinks::candidate(target);
}

std::optional<QString> FileLinkHost::pathOfCode(const QString& code) const
{
    if (!filelinks::looksLikePath(code))
        return std::nullopt;
    const LocalFileContext c = context();
    if (c.asksServer() && RelativeFiles::isCandidate(code)) {
        // Answers from what is known now, without waiting. An unknown kind means no link yet; the
        // `kindsChanged` connection made in `setStore` has the rules set again later.
        if (c.relative->kind(code))
            return code;
        return std::nullopt;
    }
    // Only a server on this computer names files here.
    if (!c.isLocal)
        return std::nullopt;
    if (!m_resolver)
        return std::nullopt;
    // An empty result may just mean the lookup has not answered; `answered` then leads to
    // `rulesChanged`. The resolved path is returned here, not the text as written, whereas the
    // server branch above hands back the text itself.
    const auto found = m_resolver->resolve(code, c.workspaceFolder);
    if (found && found->exists)
        return found->path;
    return std::nullopt;
}

std::optional<QString> FileLinkHost::placeOfPicture(const QString& target) const
{
    return picturerules::placeLabel(target, context());
}

QVariantList FileLinkHost::menu() const
{
    QVariantList out;
    for (const auto& item : m_menu)
        out.append(item.toVariant());
    return out;
}

void FileLinkHost::showMenu(QList<filelinkmenus::Item> items, std::function<void(Action)> run)
{
    // Replaces whatever menu was open. Items and callback are both in place before the signal, so
    // a listener that chooses at once gets the matching callback. An error menu passes an empty
    // callback, which `choose` skips.
    m_menu = std::move(items);
    m_menuRun = std::move(run);
    emit menuChanged();
}

void FileLinkHost::dismissMenu()
{
    // Closing twice sends one signal. Dropping the callback also releases the paths, images and
    // messages it captured.
    if (m_menu.isEmpty())
        return;
    m_menu.clear();
    m_menuRun = nullptr;
    emit menuChanged();
}

void FileLinkHost::choose(int index)
{
    // A menu of three items accepts 0 to 2; an index left over from a closed menu finds an empty
    // list and does nothing.
    if (index < 0 || index >= m_menu.size())
        return;
    // Item and callback are copied because `dismissMenu` clears both. Dismissing comes before
    // running, since the callback may open a menu of its own, such as an error, which a later
    // dismissal would wipe out.
    const filelinkmenus::Item item = m_menu[index];
    auto run = m_menuRun;
    dismissMenu();
    if (item.enabled && item.action != Action::none && run)
        run(item.action);
}

void FileLinkHost::activateFile(const QString& path, int modifiers)
{
    activateFile(path, modifiers, std::nullopt);
}

void FileLinkHost::activateFile(const QString& path, int modifiers, const std::optional<Message>& message)
{
    const LocalFileContext c = context();
    // Three routes: a path the server can look at goes to the server, a relative path it refuses
    // shows the reason, and the rest is treated as local. The trim matters for the second: “
    // /tmp/a.txt” counts as starting with a slash, so it is not answered with a refusal.
    if (c.asksServer() && RelativeFiles::isCandidate(path))
        activateWorkspace(path, modifiers);
    else if (c.asksServer() && RelativeFiles::refusal(path) && !path.trimmed().startsWith(u'/'))
        showMenu(filelinkmenus::errorMenu(*RelativeFiles::refusal(path)), {});
    else
        activateLocal(path, modifiers, message);
}

void FileLinkHost::openOnThisComputer(const QString& path)
{
    // Anything that could run as a program is only shown, never started.
    fileopening::openSafely(desk(), path);
}

QCoro::Task<> FileLinkHost::activateLocal(QString path, int modifiers, std::optional<Message> message)
{
    // The parameters are taken by value because this frame outlives the caller's references once
    // it waits.
    QPointer<FileLinkHost> self(this);
    const LocalFileContext c = context();
    const QString home = QDir::homePath();
    std::optional<filelinks::Resolved> found;
    std::optional<QUrl> picture;
    const bool lookedUp = c.isLocal;
    // Without Ctrl or Alt, a picture here (by its first bytes, not its name) shows in the viewer.
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    if (lookedUp) {
        LocalFileContext bare = c;
        bare.relative = nullptr; // lives on this thread; a local lookup needs none
        // Runs on another thread, so it captures copies and nothing of the host. A plain click
        // tries the picture first and skips the file lookup when that succeeds; with Ctrl or Alt
        // held the picture check is left out, so those keys act on the file itself.
        auto work = [path, bare, home, plain] {
            std::pair<std::optional<QUrl>, std::optional<filelinks::Resolved>> seen;
            if (plain)
                seen.first = picturerules::localImageFile(path, bare, home);
            if (!seen.first)
                seen.second = filelinks::lookUp(path, bare.workspaceFolder, home);
            return seen;
        };
        const auto seen = co_await offMainThread(std::move(work));
        picture = seen.first;
        found = seen.second;
        if (!self)
            co_return;
    }
    if (picture) {
        const PreviewImage image{PreviewImage::File{*picture}, picture->fileName(), std::nullopt};
        // The image is already settled, so target and alt text stay empty. Ctrl cannot be held in
        // this branch, hence the false.
        co_await self->pictureClicked(QString(), QString(), image, message, false);
        if (self)
            emit self->activationDone();
        co_return;
    }
    // The shortcuts need a file that exists; a missing one falls through to the menu. Ctrl is
    // tested first, so Ctrl and Alt together open the file and do not reveal it.
    if (found && found->exists) {
        if (modifiers & Qt::ControlModifier) {
            self->openOnThisComputer(found->path);
            emit self->activationDone();
            co_return;
        }
        if (modifiers & Qt::AltModifier) {
            if (FileDesk* desk = self->desk())
                desk->reveal({QUrl::fromLocalFile(found->path)});
            emit self->activationDone();
            co_return;
        }
    }
    const QString copied = filelinkmenus::copiedPath(path, found);
    const QString target = found ? found->path : QString();
    // Also reached when no lookup was made because the server is elsewhere; `lookedUp` lets the
    // menu tell that from a file that was not found. The callback may run much later, so it holds
    // copies of the paths and checks the host again.
    self->showMenu(filelinkmenus::localMenu(path, found, lookedUp, c.environmentName, home),
                   [self, copied, target](Action action) {
                       if (!self)
                           return;
                       if (action == Action::copyPath)
                           Clipboard::copy(copied);
                       else if (action == Action::open)
                           self->openOnThisComputer(target);
                       else if (action == Action::reveal && self->desk())
                           self->desk()->reveal({QUrl::fromLocalFile(target)});
                   });
    emit self->activationDone();
}

QCoro::Task<> FileLinkHost::performWorkspace(RelativeFiles::Action action, QString path, EnvironmentMoment moment)
{
    QPointer<FileLinkHost> self(this);
    RelativeFiles* files = m_store ? RelativeFiles::of(m_store) : nullptr;
    if (!files)
        co_return;
    // The moment is the one from the permit taken at the click, passed on unchanged even if the
    // menu stood open for a while. Success shows nothing; a failure replaces the current menu with
    // its message.
    auto done = co_await files->perform(action, path, moment);
    if (self && !done)
        self->showMenu(filelinkmenus::errorMenu(done.error().message), {});
}

QCoro::Task<> FileLinkHost::activateWorkspace(QString path, int modifiers)
{
    QPointer<FileLinkHost> self(this);
    RelativeFiles* files = relative();
    const auto permit = files ? files->permit() : std::nullopt;
    // The permit can be gone between the click and this point. `activationDone` is still sent, so
    // a listener sees the activation end.
    if (!permit) {
        emit activationDone();
        co_return;
    }
    const EnvironmentMoment moment = permit->moment;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        // As with local files, Ctrl wins over Alt when both are held.
        const auto action = modifiers & Qt::ControlModifier ? RelativeFiles::Action::open : RelativeFiles::Action::reveal;
        co_await performWorkspace(action, path, moment);
        if (self)
            emit self->activationDone();
        co_return;
    }
    auto kind = co_await files->checkNow(path, moment);
    if (!self)
        co_return;
    if (!kind) {
        // An error that `isMoved` recognizes ends the click without a menu; other errors are shown
        // to the user.
        if (!RelativeFiles::isMoved(kind.error()))
            self->showMenu(filelinkmenus::errorMenu(kind.error().message), {});
        emit self->activationDone();
        co_return;
    }
    self->showMenu(filelinkmenus::workspaceMenu(path, *kind), [self, path, moment](Action action) {
        if (!self)
            return;
        if (action == Action::copyPath)
            Clipboard::copy(path);
        else if (action == Action::open)
            self->performWorkspace(RelativeFiles::Action::open, path, moment);
        else if (action == Action::reveal)
            self->performWorkspace(RelativeFiles::Action::reveal, path, moment);
    });
    emit self->activationDone();
}

void FileLinkHost::activatePicture(const QString& target, const QString& alt, const std::optional<Message>& message,
                                   bool command)
{
    pictureClicked(target, alt, std::nullopt, message, command);
}

void FileLinkHost::openPicture(const PreviewImage& image, const std::optional<Message>& message, bool command)
{
    pictureClicked(QString(), QString(), image, message, command);
}

void FileLinkHost::pictureMenu(const QString& target, const QString& alt, const std::optional<Message>& message)
{
    pictureClicked(target, alt, std::nullopt, message, false, PictureAct::menu);
}

QCoro::Task<> FileLinkHost::pictureClicked(QString target, QString alt, std::optional<PreviewImage> image,
                                           std::optional<Message> message, bool command, PictureAct act)
{
    // The rules run twice. The first pass, on a worker, exists to find out which paths they ask
    // about and to record the answers; the second, on this thread, repeats them against those
    // records and reads no file.
    QPointer<FileLinkHost> self(this);
    // Picture files on this computer are checked (a lookup and their first
    // bytes) on the worker pool first; the rules then answer from what was
    // found. With a server elsewhere no file is read and this runs at once.
    QHash<QString, std::optional<QUrl>> found;
    if (m_isLocal) {
        LocalFileContext bare = context();
        // Relative paths that only the server can look at need nothing read
        // here, and the checker lives on this thread.
        bare.relative = nullptr;
        // The menu needs only the picture itself; the gallery is made when it is previewed.
        const std::optional<Message> gallery = act == PictureAct::show ? message : std::nullopt;
        auto work = [target, image, gallery, bare, home = QDir::homePath()] {
            QHash<QString, std::optional<QUrl>> seen;
            // Notes negative answers as well as pictures. It refers to locals of the enclosing
            // lambda, so it must not outlive that call.
            const picturerules::LocalPicture check = [&seen, &bare, &home](const QString& path) {
                const auto answer = picturerules::localImageFile(path, bare, home);
                seen.insert(path, answer);
                return answer;
            };
            // The result is dropped on purpose: the call is made for the entries it leaves in
            // `seen`. The gallery call below works the same way.
            if (!image)
                picturerules::sourceForMarkdownTargetUsing(target, bare, check);
            if (gallery)
                picturerules::imagesOfMessageUsing(*gallery, bare, {}, check);
            return seen;
        };
        found = co_await offMainThread(std::move(work));
        if (!self)
            co_return;
    }
    // A path missing from the table yields an empty answer and so counts as no local picture. With
    // a server elsewhere the table is empty and that holds for each path.
    const picturerules::LocalPicture known = [&found](const QString& path) { return found.value(path); };
    if (!image) {
        const auto source = picturerules::sourceForMarkdownTargetUsing(target, self->context(), known);
        // The target is no picture the rules can show. A click still tries it as a file path,
        // while a request for the picture menu ends here without one.
        if (!source) {
            const auto path = filelinks::candidate(target);
            if (path && act == PictureAct::show)
                self->openPicturePath(*path, alt, message);
            co_return;
        }
        image = PreviewImage{*source, alt.isEmpty() ? PreviewImage::fileName(*source) : alt, std::nullopt};
    }
    if (act == PictureAct::menu)
        self->showPictureMenu(*image, message);
    else
        self->showPicture(*image, message, command, known);
}

void FileLinkHost::showPictureMenu(const PreviewImage& image, const std::optional<Message>& message)
{
    QPointer<FileLinkHost> self(this);
    // The callback captures copies, because the image and message referred to here may belong to a
    // coroutine that ends before the user chooses.
    showMenu(filelinkmenus::pictureMenu(image.source), [self, image, message](Action action) {
        if (!self)
            return;
        switch (action) {
        case Action::preview:
            // The same rules as a click: with Ctrl held it opens outside the app.
            self->openPicture(image, message, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
            break;
        case Action::open:
            fileopening::openPictureOutside(self->desk(), image);
            break;
        case Action::reveal:
            fileopening::revealPicture(self->desk(), image);
            break;
        case Action::copyPath:
            // Some sources may have no address to copy; the clipboard then keeps its content.
            if (const auto address = filelinkmenus::pictureAddress(image.source))
                Clipboard::copy(*address);
            break;
        case Action::none:
            break;
        }
    });
}

void FileLinkHost::openPicturePath(const QString& path, const QString& alt, const std::optional<Message>& message)
{
    const int modifiers = int(QGuiApplication::keyboardModifiers());
    const LocalFileContext c = context();
    // A Workspace picture that only the server can show: ask it first.
    if (c.asksServer() && RelativeFiles::isCandidate(path) && message
        && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && picturerules::hasPictureExtension(path)
        && c.relative->hasPermit()) {
        openRelativePicture(path, alt, *message);
        return;
    }
    activateFile(path, modifiers, message);
}

QCoro::Task<> FileLinkHost::openRelativePicture(QString path, QString alt, Message message)
{
    QPointer<FileLinkHost> self(this);
    // A QPointer, since this object is used again after the wait and may be destroyed meanwhile.
    QPointer<RelativeFiles> files = relative();
    const auto permit = files ? files->permit() : std::nullopt;
    if (!permit)
        co_return;
    // The clicked picture and the message's other relative ones are loaded in one request, so the
    // gallery opened below can include them.
    QList<QString> paths{path};
    paths += picturerules::relativePicturePaths(message);
    const QString messageId = message.id;
    const auto previewable = co_await files->loadPictures(paths, messageId, *permit);
    if (!self || !files || !previewable)
        co_return;
    // Both must hold: the server listed the path as previewable and there is a URL for it. An
    // empty answer as a whole has already ended the click above, without a menu.
    const auto url = previewable->contains(path) ? files->pictureURL(path, messageId) : std::nullopt;
    if (!url) {
        // Not a picture the server shows: the Workspace file's own menu.
        self->activateWorkspace(path, 0);
        co_return;
    }
    // Without alt text the last path part is the name: “shots/a.png” gives “a.png”.
    const QString name = alt.isEmpty() ? path.section(u'/', -1) : alt;
    self->openPicture(PreviewImage{PreviewImage::Served{*url, path}, name, std::nullopt}, message, false);
}

void FileLinkHost::showPicture(const PreviewImage& image, const std::optional<Message>& message, bool command,
                               const picturerules::LocalPicture& local)
{
    // The gallery needs a window without an open sheet; otherwise, or with Ctrl held, the picture
    // opens outside the app.
    if (!command && m_ui && !m_ui->sheets()->sheet()) {
        QList<PreviewImage> list;
        if (message) {
            // The callback holds a guarded pointer and answers with no URL once the store or its
            // client is gone.
            QPointer<OstrelStore> store = m_store;
            list = picturerules::imagesOfMessageUsing(
                *message, context(),
                [store](const QString& id) -> std::optional<QUrl> {
                    if (!store || !store->client())
                        return std::nullopt;
                    return store->client()->attachmentURL(id);
                },
                local);
        }
        // The palette and the environment switcher are closed before the gallery is set, so
        // neither stays open along with it.
        if (m_ui->sheets()->paletteOpen())
            m_ui->sheets()->setPaletteOpen(false);
        if (m_ui->sheets()->environmentSwitcherOpen())
            m_ui->sheets()->setEnvironmentSwitcherOpen(false);
        // Without a message the list is empty and the gallery is made from the clicked image
        // alone.
        m_ui->sheets()->setGallery(ImageGallery::forImage(image, list));
        return;
    }
    fileopening::openPictureOutside(desk(), image);
}

} // namespace ostrel
