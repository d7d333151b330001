#pragma once
// The computer's position through Qt Positioning (GeoClue on the desktop).
// The desktop's own location service decides who may ask, so the permission
// counts as given; without any position source every request fails as
// unavailable. One-shot requests only; a result that arrives after the
// request was stopped is dropped. Positions go to the delegate and nowhere
// else. Made by the Workspace's location service; main thread only.
//
// Every request ends on its own: a source that has not answered within
// `serviceLimit` and has no location service behind it (none on the bus,
// or location turned off) fails as unavailable then; one whose service is
// merely slow fails as unavailable at `requestLimit`, unless the page's own
// time-out stopped it first.

#include <chrono>

#include <QObject>
#include <QPointer>

#include "platform/LocationManaging.h"

class QGeoPositionInfo;
class QGeoPositionInfoSource;

namespace ostrel {

class Scheduler;

class PositioningLocationManager : public QObject, public LocationManaging {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds serviceLimit{2};
    static constexpr std::chrono::seconds requestLimit{30};

    // Asks the desktop's default position source.
    PositioningLocationManager(LocationManagerDelegate& delegate, Scheduler& scheduler, QObject* parent = nullptr);
    // Asks `source` (none: no source at all), which the manager takes over.
    PositioningLocationManager(LocationManagerDelegate& delegate, Scheduler& scheduler, QGeoPositionInfoSource* source,
                               QObject* parent = nullptr);

    int authorizationStatus() const override { return authorized; }
    double desiredAccuracy() const override { return m_accuracy; }
    void setDesiredAccuracy(double metres) override;
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;
    void stopUpdatingLocation() override;

private:
    void positionUpdated(const QGeoPositionInfo& info);
    void sourceFailed(int error);
    // Ends the request in flight, if any, with `code`.
    void fail(int code);
    // Whether the source has a location service behind it that can answer.
    bool serviceAnswers();

    LocationManagerDelegate& m_delegate;
    Scheduler& m_scheduler;
    QGeoPositionInfoSource* m_source = nullptr;
    double m_accuracy = accuracyHundredMeters;
    bool m_wanted = false;
    quint64 m_request = 0; // the request the limits belong to
};

} // namespace ostrel
