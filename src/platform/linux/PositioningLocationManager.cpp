#include "platform/linux/PositioningLocationManager.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

namespace ostrel {

namespace {

LocationFix fixOf(const QGeoPositionInfo& info)
{
    LocationFix fix;
    const QGeoCoordinate coordinate = info.coordinate();
    fix.latitude = coordinate.latitude();
    fix.longitude = coordinate.longitude();
    if (coordinate.type() == QGeoCoordinate::Coordinate3D)
        fix.altitude = coordinate.altitude();
    auto attribute = [&info](QGeoPositionInfo::Attribute which) {
        return info.hasAttribute(which) ? info.attribute(which) : -1.0;
    };
    fix.horizontalAccuracy = attribute(QGeoPositionInfo::HorizontalAccuracy);
    fix.verticalAccuracy = coordinate.type() == QGeoCoordinate::Coordinate3D
        ? attribute(QGeoPositionInfo::VerticalAccuracy)
        : -1.0;
    fix.course = attribute(QGeoPositionInfo::Direction);
    fix.speed = attribute(QGeoPositionInfo::GroundSpeed);
    fix.timestamp = double(info.timestamp().toMSecsSinceEpoch());
    return fix;
}

} // namespace

PositioningLocationManager::PositioningLocationManager(LocationManagerDelegate& delegate, QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_source(QGeoPositionInfoSource::createDefaultSource(this))
{
    if (!m_source)
        return;
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
        if (!std::exchange(m_wanted, false) || !info.isValid())
            return;
        m_delegate.locationsUpdated({fixOf(info)});
    });
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        if (!std::exchange(m_wanted, false))
            return;
        m_delegate.locationFailed(error == QGeoPositionInfoSource::AccessError
                                      ? LocationManagerDelegate::permissionDenied
                                      : LocationManagerDelegate::otherFailure);
    });
    setDesiredAccuracy(m_accuracy);
}

void PositioningLocationManager::setDesiredAccuracy(double metres)
{
    m_accuracy = metres;
    if (m_source)
        m_source->setPreferredPositioningMethods(metres < 0 ? QGeoPositionInfoSource::AllPositioningMethods
                                                            : QGeoPositionInfoSource::NonSatellitePositioningMethods);
}

void PositioningLocationManager::requestWhenInUseAuthorization()
{
    // The desktop's location service asks the user itself.
    QPointer<PositioningLocationManager> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_delegate.locationAuthorizationChanged(authorized);
    });
}

void PositioningLocationManager::requestLocation()
{
    m_wanted = true;
    if (m_source) {
        m_source->requestUpdate();
        return;
    }
    // Nothing can ever answer; said after the caller has finished its own work.
    QPointer<PositioningLocationManager> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && std::exchange(self->m_wanted, false))
            self->m_delegate.locationFailed(LocationManagerDelegate::otherFailure);
    });
}

void PositioningLocationManager::stopUpdatingLocation()
{
    m_wanted = false;
}

} // namespace ostrel
