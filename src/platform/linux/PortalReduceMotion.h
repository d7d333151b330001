#pragma once
// PortalReduceMotion: whether the desktop asks for less motion, from the
// desktop portal's settings on the session bus: the portal's own
// "reduced-motion" (namespace "org.freedesktop.appearance", 1 = reduce) where
// it offers one, else GNOME's "enable-animations" (namespace
// "org.gnome.desktop.interface", false = reduce), else no reduction.
//
// Reads once without blocking and follows the setting it was answered by.
// Main thread only.

#include <optional>

#include <QDBusConnection>

#include "platform/linux/PortalSettings.h"
#include "platform/ReduceMotionSource.h"

namespace ostrel {

class PortalReduceMotion : public ReduceMotionSource {
    Q_OBJECT
public:
    explicit PortalReduceMotion(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void start() override;

    // The preference a value of one of the two settings means; none for a
    // value of the wrong type.
    static std::optional<bool> reducedMotionOf(const QVariant& value);
    static std::optional<bool> enableAnimationsOf(const QVariant& value);

private:
    enum class Followed { none, portal, gnome };
    void readGnome();

    PortalSettings m_portal;
    Followed m_followed = Followed::none;
};

} // namespace ostrel
