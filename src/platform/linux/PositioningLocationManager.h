#pragma once
// The computer's position through Qt Positioning (GeoClue on the desktop).
// The desktop's own location service decides who may ask, so the permission
// counts as given; without any position source every request fails as
// unavailable. One-shot requests only; a result that arrives after the
// request was stopped is dropped. Positions go to the delegate and nowhere
// else. Made by the Workspace's location service; main thread only.

#include <QObject>
#include <QPointer>

#include "platform/LocationManaging.h"

class QGeoPositionInfoSource;

namespace ostrel {

class PositioningLocationManager : public QObject, public LocationManaging {
    Q_OBJECT

public:
    explicit PositioningLocationManager(LocationManagerDelegate& delegate, QObject* parent = nullptr);

    int authorizationStatus() const override { return authorized; }
    double desiredAccuracy() const override { return m_accuracy; }
    void setDesiredAccuracy(double metres) override;
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;
    void stopUpdatingLocation() override;

private:
    LocationManagerDelegate& m_delegate;
    QGeoPositionInfoSource* m_source = nullptr;
    double m_accuracy = accuracyHundredMeters;
    bool m_wanted = false;
};

} // namespace ostrel
