#pragma once
// The app's services as a test makes them: preferences kept in memory only
// (or a given Defaults), real time unless a scheduler is given, and the
// platform parts the test hands in. `views()` is what objects made as its
// children find as their services, as an engine's objects find theirs.

#include <memory>

#include <QObject>

#include "shell/AppServices.h"
#include "settings/ViewServices.h"

namespace ostrel::test {

class TestServices {
public:
    explicit TestServices(AppServices::Platform platform = {}, std::unique_ptr<Defaults> defaults = {},
                          std::unique_ptr<Scheduler> scheduler = {});

    AppServices& app() { return m_app; }
    Defaults& defaults() { return m_app.defaults(); }
    ViewServices* views() const { return m_views; }

private:
    AppServices m_app;
    QObject m_owner;
    ViewServices* m_views = nullptr;
};

} // namespace ostrel::test
