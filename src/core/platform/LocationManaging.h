#pragma once
// The computer's position source, as the Workspace's location service sees
// it: a permission status, the accuracy wanted of the next fix, and one-shot
// requests whose outcome comes back through the delegate. The Linux one
// stands on Qt Positioning (src/platform); tests use a fake.
//
// Made by the location service through its factory and kept for the
// service's life; main thread only. Outcomes may be reported from within a
// call (a source that can never answer fails at once), so callers must not
// hold iterators across requestLocation().

#include <QList>

namespace ostrel {

// One position as the source reports it. Values below zero mean "not
// known" for the accuracies, course and speed.
struct LocationFix {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = -1; // metres
    double altitude = 0;            // metres
    double verticalAccuracy = -1;   // metres; altitude counts only when above 0
    double course = -1;             // degrees
    double speed = -1;              // metres per second
    double timestamp = 0; // milliseconds since 1970-01-01 UTC

    bool operator==(const LocationFix&) const = default;
};

class LocationManagerDelegate {
public:
    // The failure codes of didFail.
    enum Failure { permissionDenied = 1, otherFailure = 0 };

    virtual void locationAuthorizationChanged(int status) = 0;
    virtual void locationsUpdated(const QList<LocationFix>& fixes) = 0;
    virtual void locationFailed(int code) = 0;

protected:
    ~LocationManagerDelegate() = default;
};

class LocationManaging {
public:
    // Statuses: 0 not determined, 3 authorized; every other value refuses.
    static constexpr int notDetermined = 0;
    static constexpr int authorized = 3;
    // Accuracies asked of the next fix, in metres.
    static constexpr double accuracyBest = -1;
    static constexpr double accuracyHundredMeters = 100;

    virtual ~LocationManaging() = default;
    virtual int authorizationStatus() const = 0;
    virtual double desiredAccuracy() const = 0;
    virtual void setDesiredAccuracy(double metres) = 0;
    virtual void requestWhenInUseAuthorization() = 0;
    virtual void requestLocation() = 0;
    virtual void stopUpdatingLocation() = 0;
};

} // namespace ostrel
