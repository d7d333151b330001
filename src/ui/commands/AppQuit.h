#pragma once
// AppQuit: how the app quits from its menu and its key. It closes every sheet
// of every window at once, waits up to 2 seconds for them to be gone, and then
// quits, or runs `quitAction` in its place when one is set (tests set one).
//
// A QML singleton, one per engine, waiting on the timers of that engine's
// services; main thread only.

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "settings/ViewServices.h"
#include "shell/QuickSheets.h"

class QJSEngine;
class QQmlEngine;

namespace ostrel {

class AppQuit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QJSValue quitAction READ quitAction WRITE setQuitAction NOTIFY quitActionChanged)

public:
    explicit AppQuit(ViewServices* services, QObject* parent = nullptr);
    static AppQuit* create(QQmlEngine* engine, QJSEngine*);

    QJSValue quitAction() const { return m_quitAction; }
    void setQuitAction(const QJSValue& action);

    Q_INVOKABLE void quit();

signals:
    void quitActionChanged();

private:
    QPointer<ViewServices> m_services;
    QuickSheets m_sheets;
    QJSValue m_quitAction;
};

} // namespace ostrel
