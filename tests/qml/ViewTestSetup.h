#pragma once
// The setup of a Qt Quick test program over the app's modules. Qt Quick Test
// gives every tst_*.qml file an engine of its own and calls
// qmlEngineAvailable() for each; every file then gets fresh services and
// fresh fixtures, so no file depends on what an earlier one left behind. The
// earlier file's fixtures go before its services, and both before the new
// ones are made. A fixture that takes the engine's ViewServices may put its
// fakes in there (the views' clock, the desktop's chooser).
//
// A program derives from it and adds its fixtures in addFixtures(); every
// program has TestWait (WaitFixture): waits for a frame, for a deletion.

#include <memory>
#include <type_traits>
#include <vector>

#include <QObject>
#include <QtQml/qqml.h>

#include "shell/AppServices.h"
#include "settings/ViewServices.h"

class QQmlEngine;

class ViewTestSetup : public QObject {
    Q_OBJECT

public:
    ViewTestSetup();
    ~ViewTestSetup() override;

public slots:
    void qmlEngineAvailable(QQmlEngine* engine);
    // The stores' network parts must go while the application still exists.
    void cleanupTestCase();

protected:
    virtual void addFixtures() = 0;
    // Makes a fixture and registers it as the singleton `name` of Ostrel.TestSupport.
    template <class Fixture>
    void add(const char* name)
    {
        std::unique_ptr<Fixture> fixture;
        if constexpr (std::is_constructible_v<Fixture, ostrel::ViewServices&>)
            fixture = std::make_unique<Fixture>(*m_views);
        else
            fixture = std::make_unique<Fixture>();
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, name, fixture.get());
        m_fixtures.push_back(std::move(fixture));
    }

private:
    void dropFixtures();

    std::unique_ptr<ostrel::AppServices> m_services;
    ostrel::ViewServices* m_views = nullptr;
    std::vector<std::unique_ptr<QObject>> m_fixtures;
};
