#pragma once
// The setup of a Qt Quick test program over the app's modules. Qt Quick Test
// gives every tst_*.qml file an engine of its own and calls
// qmlEngineAvailable() for each; every file then gets fresh fixtures, so no
// file depends on what an earlier one left behind. The earlier file's
// fixtures go before the new ones are made: a fixture may install itself as
// a process-wide service (the views' clock) and remove it when it goes.
//
// A program derives from it and adds its fixtures in addFixtures().

#include <memory>
#include <vector>

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;

class ViewTestSetup : public QObject {
    Q_OBJECT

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
        auto fixture = std::make_unique<Fixture>();
        qmlRegisterSingletonInstance("Ostrel.TestSupport", 1, 0, name, fixture.get());
        m_fixtures.push_back(std::move(fixture));
    }

private:
    void dropFixtures();

    std::vector<std::unique_ptr<QObject>> m_fixtures;
};
