#pragma once
// Whether the user is using the app now: the app is the active one, and how
// long ago the user last gave input. The Linux implementation watches the
// app's own input events; tests set both by hand.

namespace ostrel {

class UserActivity {
public:
    virtual ~UserActivity() = default;
    virtual bool appIsActive() const = 0;
    virtual double secondsSinceLastInput() const = 0;
};

} // namespace ostrel
