/*
 * Listens for portal setting changes and also reads the current value, sending both through
 * schemeOf into the same schemeRead signal, so a receiver needs no separate first-time path.
 */
#include "platform/linux/PortalColorScheme.h"

namespace ostrel {

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent)
    : ColorSchemeSource(parent)
    , m_portal(std::move(bus))
{
}

void PortalColorScheme::start()
{
    connect(&m_portal, &PortalSettings::changed, this, [this](const QString& group, const QString& key, const QVariant& value) {
        if (group == appearanceGroup && key == colorSchemeKey)
            emit schemeRead(schemeOf(value));
    });
    // Watching starts before the read, so a change made while the read is under way is not missed.
    m_portal.watch();
    // No value becomes an invalid QVariant, which fails the number conversion and ends as light.
    m_portal.read(appearanceGroup, colorSchemeKey,
                  [this](std::optional<QVariant> value) { emit schemeRead(schemeOf(value.value_or(QVariant()))); });
}

ColorScheme PortalColorScheme::schemeOf(const QVariant& value)
{
    bool ok = false;
    const uint scheme = PortalSettings::unwrap(value).toUInt(&ok);
    return ok && scheme == 1 ? ColorScheme::dark : ColorScheme::light;
}

} // namespace ostrel
