#include "platform/linux/PositioningLocationManager.h"

#include <utility>

#include <QGeoPositionInfoSource>

#include "platform/Scheduler.h"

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

PositioningLocationManager::PositioningLocationManager(LocationManagerDelegate& delegate, Scheduler& scheduler,
                                                       QObject* parent)
    : PositioningLocationManager(delegate, scheduler, QGeoPositionInfoSource::createDefaultSource(nullptr), parent)
{
}

PositioningLocationManager::PositioningLocationManager(LocationManagerDelegate& delegate, Scheduler& scheduler,
                                                       QGeoPositionInfoSource* source, QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_scheduler(scheduler)
    , m_source(source)
{
    if (!m_source)
        return;
    m_source->setParent(this);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &PositioningLocationManager::positionUpdated);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { sourceFailed(int(error)); });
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
    m_scheduler.after(std::chrono::milliseconds(0), this, [self] {
        if (self)
            self->m_delegate.locationAuthorizationChanged(authorized);
    });
}

void PositioningLocationManager::requestLocation()
{
    m_wanted = true;
    const quint64 request = ++m_request;
    QPointer<PositioningLocationManager> self(this);
    auto ended = [self, request] { return !self || !self->m_wanted || self->m_request != request; };
    if (!m_source) {
        // Nothing can ever answer; said after the caller has finished its own work.
        m_scheduler.after(std::chrono::milliseconds(0), this, [self, ended] {
            if (!ended())
                self->fail(LocationManagerDelegate::otherFailure);
        });
        return;
    }
    // A source with no service behind it may never say anything (the
    // desktop's with no bus to reach it): it is asked at the first limit.
    m_scheduler.after(serviceLimit, this, [self, ended] {
        if (!ended() && !self->serviceAnswers())
            self->fail(LocationManagerDelegate::otherFailure);
    });
    m_scheduler.after(requestLimit, this, [self, ended] {
        if (!ended())
            self->fail(LocationManagerDelegate::otherFailure);
    });
    m_source->requestUpdate(int(std::chrono::milliseconds(requestLimit).count()));
}

void PositioningLocationManager::stopUpdatingLocation()
{
    m_wanted = false;
}

void PositioningLocationManager::positionUpdated(const QGeoPositionInfo& info)
{
    if (!m_wanted)
        return;
    if (!info.isValid()) {
        fail(LocationManagerDelegate::otherFailure);
        return;
    }
    m_wanted = false;
    m_delegate.locationsUpdated({fixOf(info)});
}

void PositioningLocationManager::sourceFailed(int error)
{
    if (!m_wanted)
        return;
    // The desktop's source reports a missing service as refused access: only
    // a service that is there can refuse.
    if (error == QGeoPositionInfoSource::AccessError && serviceAnswers())
        fail(LocationManagerDelegate::permissionDenied);
    else
        fail(LocationManagerDelegate::otherFailure);
}

void PositioningLocationManager::fail(int code)
{
    if (!std::exchange(m_wanted, false))
        return;
    m_delegate.locationFailed(code);
}

bool PositioningLocationManager::serviceAnswers()
{
    // The source asks its service; one with none reports no methods, and may
    // report the failed question as an error, which is not the request's.
    const bool wanted = std::exchange(m_wanted, false);
    const bool answers = m_source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    m_wanted = wanted;
    return answers;
}

} // namespace ostrel
