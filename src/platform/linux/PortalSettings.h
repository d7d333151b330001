#pragma once
// PortalSettings: reads single settings from the desktop portal's Settings
// interface (org.freedesktop.portal.Settings) on a bus without blocking, and
// reports their changes.
//
// Main thread only. Used by the readers of the desktop's colour scheme and
// motion preference.

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariant>

namespace ostrel {

class PortalSettings : public QObject {
    Q_OBJECT
public:
    explicit PortalSettings(QDBusConnection bus, QObject* parent = nullptr);

    bool connected() const { return m_bus.isConnected(); }
    // Calls `done` once with the value, unwrapped from its variants, or with
    // none when the portal, the bus or the setting is missing. Portals older
    // than ReadOne are asked through Read.
    void read(const QString& group, const QString& key, std::function<void(std::optional<QVariant>)> done);
    // From now on `changed` reports every change of a setting.
    void watch();

    static QVariant unwrap(const QVariant& value);

signals:
    void changed(const QString& group, const QString& key, const QVariant& value);

private slots:
    void onSettingChanged(const QDBusMessage& message);

private:
    void call(const QString& method, const QString& group, const QString& key,
              std::function<void(std::optional<QVariant>)> done);

    QDBusConnection m_bus;
    bool m_watching = false;
};

} // namespace ostrel
