#pragma once
// What the rail's update pill shows and does, for one rail: the notice that
// UpdateNotice chooses from the app updater, the store and environment on
// screen and the dismissed versions; its words; its click and its dismissal.
// Made by the pill's view, which hands it the views' services (the
// preferences the dismissed app version is kept in); main thread only. The objects it is given belong
// to others and may go away: it holds them weakly.

#include <optional>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "updates/UpdateNotice.h"

namespace ostrel {

class AppUI;
class AppUpdater;
class Defaults;
class Environments;
class OstrelStore;
class ViewServices;

class UpdatePillState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_MOC_INCLUDE("window/AppUI.h")
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_MOC_INCLUDE("updates/AppUpdater.h")
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::AppUpdater* updater READ updater WRITE setUpdater NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY noticeChanged)
    Q_PROPERTY(bool forApp READ forApp NOTIFY noticeChanged)
    Q_PROPERTY(QString title READ title NOTIFY noticeChanged)
    Q_PROPERTY(QString serverName READ serverName NOTIFY noticeChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY noticeChanged)
    Q_PROPERTY(QString helpText READ helpText NOTIFY noticeChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY noticeChanged)

public:
    static constexpr auto dismissedAppKey = "ostrel.dismissedUpdate.app";
    static constexpr double labelGap = 3;

    explicit UpdatePillState(QObject* parent = nullptr);

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    AppUpdater* updater() const { return m_updater; }
    void setUpdater(AppUpdater* updater);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);
    // Where the dismissed app version is kept; the services' by default.
    void setDefaults(Defaults* defaults);

    const std::optional<UpdateNotice>& notice() const { return m_notice; }
    bool shown() const { return m_notice.has_value(); }
    bool forApp() const { return m_notice && m_notice->target == UpdateNotice::Target::app; }
    QString title() const;
    QString serverName() const;
    QString versionText() const;
    QString helpText() const;
    QString accessibleName() const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void dismiss();
    // The server label's four pieces placed in `width`: {shown, x, width} maps.
    Q_INVOKABLE QVariantList placeLabel(const QList<double>& widths, double width) const;
    Q_INVOKABLE double labelWidth(const QList<double>& widths, double proposed) const;

signals:
    void inputsChanged();
    void noticeChanged();

private:
    // The store, the environments or the updater changed.
    void inputMoved();
    void recompute();
    // The preferences given, else those of the services.
    Defaults* defaults() const;

    ViewServices* m_services = nullptr;
    QPointer<OstrelStore> m_store;
    QPointer<Environments> m_environments;
    QPointer<AppUpdater> m_updater;
    QPointer<AppUI> m_ui;
    Defaults* m_defaults = nullptr;
    QList<QMetaObject::Connection> m_storeConnections;
    QList<QMetaObject::Connection> m_environmentsConnections;
    QList<QMetaObject::Connection> m_updaterConnections;
    std::optional<UpdateNotice> m_notice;
};

} // namespace ostrel
