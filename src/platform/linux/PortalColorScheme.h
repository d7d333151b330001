#pragma once
// PortalColorScheme: the desktop's light or dark preference from the desktop
// portal's "color-scheme" setting (org.freedesktop.portal.Settings, namespace
// "org.freedesktop.appearance") on the session bus.
//
// Reads the setting once without blocking and follows its change signal.
// "Prefer dark" (1) is dark; "no preference" (0), "prefer light" (2), no bus,
// no portal or an unreadable answer are light. Main thread only.

#include <QDBusConnection>

#include "platform/linux/PortalSettings.h"
#include "platform/ColorSchemeSource.h"

namespace ostrel {

class PortalColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void start() override;

    // The scheme of a setting's value, which may come wrapped in variants.
    static ColorScheme schemeOf(const QVariant& value);

private:
    PortalSettings m_portal;
};

} // namespace ostrel
