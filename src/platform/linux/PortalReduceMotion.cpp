/*
 * Asks the portal for one setting, falls back to a second one, and reports the outcome as a single
 * signal that says whether to reduce motion. The setting that gave a usable answer is remembered,
 * and later changes count only when they concern that setting. Until an answer has come nothing is
 * followed, so earlier changes are ignored.
 */
#include "platform/linux/PortalReduceMotion.h"

namespace ostrel {

namespace {

const QString motionAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

} // namespace

PortalReduceMotion::PortalReduceMotion(QDBusConnection bus, QObject* parent)
    : ReduceMotionSource(parent)
    , m_portal(std::move(bus))
{
}

void PortalReduceMotion::start()
{
    connect(&m_portal, &PortalSettings::changed, this, [this](const QString& group, const QString& key, const QVariant& value) {
        std::optional<bool> reduce;
        if (m_followed == Followed::portal && group == motionAppearanceGroup && key == reducedMotionKey)
            reduce = reducedMotionOf(value);
        else if (m_followed == Followed::gnome && group == interfaceGroup && key == animationsKey)
            reduce = enableAnimationsOf(value);
        if (reduce)
            emit reduceMotionRead(*reduce);
    });
    // Watching starts before the first read. On a bus that is not connected both reads call back
    // at once, so the signal with false is emitted inside start itself and receivers must be
    // connected beforehand.
    m_portal.watch();
    m_portal.read(motionAppearanceGroup, reducedMotionKey, [this](std::optional<QVariant> value) {
        const std::optional<bool> reduce = value ? reducedMotionOf(*value) : std::nullopt;
        // A value of the wrong type counts like a missing one and leads to the fallback.
        if (!reduce) {
            readGnome();
            return;
        }
        m_followed = Followed::portal;
        emit reduceMotionRead(*reduce);
    });
}

void PortalReduceMotion::readGnome()
{
    m_portal.read(interfaceGroup, animationsKey, [this](std::optional<QVariant> value) {
        const std::optional<bool> reduce = value ? enableAnimationsOf(*value) : std::nullopt;
        m_followed = reduce ? Followed::gnome : Followed::none;
        emit reduceMotionRead(reduce.value_or(false));
    });
}

std::optional<bool> PortalReduceMotion::reducedMotionOf(const QVariant& value)
{
    const QVariant v = PortalSettings::unwrap(value);
    if (v.typeId() != QMetaType::UInt && v.typeId() != QMetaType::Int)
        return std::nullopt;
    // Only 1 asks for less motion: 0 and 2 both give false, which is still an answer and keeps the
    // fallback from being asked.
    return v.toUInt() == 1;
}

std::optional<bool> PortalReduceMotion::enableAnimationsOf(const QVariant& value)
{
    const QVariant v = PortalSettings::unwrap(value);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    // The setting has the opposite sense, so animations enabled (true) becomes reduce = false.
    return !v.toBool();
}

} // namespace ostrel
