#pragma once
// FileLinkHost: the file and picture links of one window's chat. It answers
// the renderer's questions about paths (through the window's LinkRouter),
// acts on clicks of the app's own file and picture links, and offers the
// menus a click shows: open or reveal a file on this computer, have the
// server open or reveal a Workspace file, copy the path; and the menu of a
// picture shown in a message. A plain click on a file link that names a
// picture here (by its first bytes) shows it in the picture viewer.
//
// Made by the view that hosts the chat, beside its LinkRouter, which hands
// it the views' services (the path resolver, the desktop); main thread.
// Every file-system read runs on the worker pool, the picture checks of a
// click included (a click with a server elsewhere reads no file and opens at
// once). A file named by a server is
// opened only when it cannot run as a program (FileOpening); otherwise it is
// shown in the file manager.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "files/FileLinkMenus.h"
#include "files/PictureRules.h"
#include "files/LocalFileContext.h"
#include "message/InlineMarkdown.h"
#include "message/LinkRouter.h"
#include "model/Message.h"
#include "model/PreviewImage.h"
#include "window/AppUI.h"
#include "store/OstrelStore.h"

namespace ostrel {

class FileDesk;
class FileLinkResolver;
class ViewServices;

class FileLinkHost : public QObject, public InlineFileRules {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::LinkRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    // The server of the environment on screen runs on this computer.
    Q_PROPERTY(bool serverOnThisComputer READ serverOnThisComputer WRITE setServerOnThisComputer NOTIFY contextChanged)
    // Where its Workspace folder lies here; empty when unknown.
    Q_PROPERTY(QString workspaceFolder READ workspaceFolder WRITE setWorkspaceFolder NOTIFY contextChanged)
    Q_PROPERTY(QString environmentName READ environmentName WRITE setEnvironmentName NOTIFY contextChanged)
    // The menu to show now (items of FileLinkMenus), empty when none.
    Q_PROPERTY(QVariantList menu READ menu NOTIFY menuChanged)

public:
    // Made by a view, which hands it `services`.
    explicit FileLinkHost(QObject* parent = nullptr);
    explicit FileLinkHost(ViewServices& services, QObject* parent = nullptr);
    ~FileLinkHost() override;

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services);

    LinkRouter* router() const { return m_router; }
    void setRouter(LinkRouter* router);
    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);
    bool serverOnThisComputer() const { return m_isLocal; }
    void setServerOnThisComputer(bool local);
    QString workspaceFolder() const { return m_workspaceFolder; }
    void setWorkspaceFolder(const QString& folder);
    QString environmentName() const { return m_environmentName; }
    void setEnvironmentName(const QString& name);
    QVariantList menu() const;

    LocalFileContext context() const;

    // InlineFileRules
    std::optional<QString> pathOfLink(const QString& target) const override;
    std::optional<QString> pathOfCode(const QString& code) const override;
    std::optional<QString> placeOfPicture(const QString& target) const override;

    // A click on a file link; `modifiers` as Qt gives them (Ctrl opens, Alt reveals).
    Q_INVOKABLE void activateFile(const QString& path, int modifiers);
    // The same in the row of `message`: a picture it shows opens among the message's pictures.
    void activateFile(const QString& path, int modifiers, const std::optional<Message>& message);
    // A click on a picture link; `message` when the row is known.
    void activatePicture(const QString& target, const QString& alt, const std::optional<Message>& message,
                         bool command);
    // A click on a picture of a message row: the viewer on the message's
    // gallery, or, with Ctrl held or a sheet open, the picture outside the app.
    void openPicture(const PreviewImage& image, const std::optional<Message>& message, bool command);
    // The menu of the picture a picture link names (nothing when it names no
    // picture): preview it, open it outside the app, reveal it, copy its address.
    void pictureMenu(const QString& target, const QString& alt, const std::optional<Message>& message);
    // The menu item at `index` of `menu` was chosen.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void dismissMenu();

    QList<filelinkmenus::Item> menuItems() const { return m_menu; }

signals:
    void routerChanged();
    void storeChanged();
    void uiChanged();
    void contextChanged();
    void menuChanged();
    // A click was handled to its end (for tests: a barrier).
    void activationDone();

private:
    void rulesChanged();
    void showMenu(QList<filelinkmenus::Item> items, std::function<void(filelinkmenus::Action)> run);
    QCoro::Task<> activateLocal(QString path, int modifiers, std::optional<Message> message);
    QCoro::Task<> activateWorkspace(QString path, int modifiers);
    QCoro::Task<> performWorkspace(RelativeFiles::Action action, QString path, EnvironmentMoment moment);
    void openOnThisComputer(const QString& path);
    // The desktop of this host's services; none without one.
    FileDesk* desk() const;
    enum class PictureAct { show, menu };
    // `image`, or else the picture `target` names, as clicked (or its menu asked for).
    QCoro::Task<> pictureClicked(QString target, QString alt, std::optional<PreviewImage> image,
                                 std::optional<Message> message, bool command, PictureAct act = PictureAct::show);
    void showPictureMenu(const PreviewImage& image, const std::optional<Message>& message);
    // A picture link whose target is a path but no picture to show here.
    void openPicturePath(const QString& path, const QString& alt, const std::optional<Message>& message);
    QCoro::Task<> openRelativePicture(QString path, QString alt, Message message);
    void showPicture(const PreviewImage& image, const std::optional<Message>& message, bool command,
                     const picturerules::LocalPicture& local);
    RelativeFiles* relative() const;

    ViewServices* m_services = nullptr;
    // The services' resolver, followed: redraws when it learns an answer.
    QPointer<FileLinkResolver> m_resolver;
    QPointer<LinkRouter> m_router;
    QPointer<OstrelStore> m_store;
    QPointer<AppUI> m_ui;
    bool m_isLocal = false;
    QString m_workspaceFolder;
    QString m_environmentName = QStringLiteral("that computer");
    QList<filelinkmenus::Item> m_menu;
    std::function<void(filelinkmenus::Action)> m_menuRun;
    QList<QMetaObject::Connection> m_routerConnections;
    QList<QMetaObject::Connection> m_storeConnections;
};

} // namespace ostrel
