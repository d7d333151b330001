#pragma once
// WorkspaceKeyForwarder: hands the window's Ctrl+Shift key presses to its
// Workspace page while the keyboard focus is outside the web view (the rule
// is WorkspaceKeyForwarding's). It claims such a press before any item or
// shortcut of the window sees it. The keys, store and window state are held
// weakly; once one is gone every press goes its usual way.
//
// Made by the main view; an application event filter while it exists. Main
// thread only.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "store/OstrelStore.h"
#include "window/AppUI.h"
#include "window/WorkspaceKeys.h"

class QKeyEvent;
class QWindow;

namespace ostrel {

struct KeyForwardInputs;

class WorkspaceKeyForwarder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY inputsChanged)

public:
    explicit WorkspaceKeyForwarder(QObject* parent = nullptr);
    ~WorkspaceKeyForwarder() override;

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void inputsChanged();

private:
    KeyForwardInputs inputs(QWindow* window, const QKeyEvent& key) const;

    QPointer<OstrelStore> m_store;
    QPointer<AppUI> m_ui;
};

} // namespace ostrel
