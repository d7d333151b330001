#pragma once
// A position source that tests drive by hand: a permission status they set,
// a count of every call, and reports they send to the service when they
// choose.

#include <cmath>
#include <limits>

#include "platform/LocationManaging.h"

namespace ostrel::test {

class FakeLocationManager : public LocationManaging {
public:
    explicit FakeLocationManager(LocationManagerDelegate& delegate)
        : delegate(delegate)
    {
    }

    int authorizationStatus() const override { return status; }
    double desiredAccuracy() const override { return accuracy; }
    void setDesiredAccuracy(double metres) override
    {
        accuracy = metres;
        ++accuracySets;
    }
    void requestWhenInUseAuthorization() override { ++permissionAsks; }
    void requestLocation() override { ++locationRequests; }
    void stopUpdatingLocation() override { ++stops; }

    // The user answered the permission prompt.
    void grant(int newStatus)
    {
        status = newStatus;
        delegate.locationAuthorizationChanged(newStatus);
    }
    void deliver(const LocationFix& fix) { delegate.locationsUpdated({fix}); }
    void fail(int code) { delegate.locationFailed(code); }

    LocationManagerDelegate& delegate;
    int status = LocationManaging::authorized;
    double accuracy = std::numeric_limits<double>::quiet_NaN();
    int accuracySets = 0;
    int permissionAsks = 0;
    int locationRequests = 0;
    int stops = 0;
};

} // namespace ostrel::test
