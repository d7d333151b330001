#pragma once
// StorePageModel: what the settings pages that work on their store's server
// share: the store they read (followed through the changes each page names),
// and their requests (`PageWork`): busy while any runs, the last failure's
// sentence. A page derives from it, names the store's changes it redraws on,
// and lays out its own texts. Made by the page's view; main thread.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "settingspages/PageWork.h"
#include "store/OstrelStore.h"

namespace ostrel {

class StorePageModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    bool busy() const { return m_work->busy(); }
    QString error() const { return m_work->error(); }

signals:
    void inputsChanged();
    void changed();

protected:
    explicit StorePageModel(QObject* parent);
    // Connects the store's changes this page follows; by default it redraws
    // on none.
    virtual Connections followStore(OstrelStore& store);
    // Runs after the store was replaced and followed.
    virtual void storeReplaced() {}
    PageWork& work() { return *m_work; }
    // Connects each of the store's `changes` to the page's `changed`.
    template <class... Signals>
    Connections redrawOn(OstrelStore& store, Signals... changes)
    {
        Connections made;
        (made.append(connect(signalSource(&store, changes), changes, this, &StorePageModel::changed)), ...);
        return made;
    }

private:
    QPointer<OstrelStore> m_store;
    Connections m_storeConnections;
    PageWork* m_work;
};

// A page that edits the server's settings: it works out what it shows again
// whenever the settings, the save queue, the Workspace, the connection or the
// server's version change. A page implements `refresh()` and emits
// `changed()` when what it shows differs (also after a refused or failed
// save, so that a control the user moved shows the server's value again).
class ServerSettingsPage : public StorePageModel {
    Q_OBJECT
    QML_ANONYMOUS

protected:
    explicit ServerSettingsPage(QObject* parent) : StorePageModel(parent) {}
    virtual void refresh() = 0;
    Connections followStore(OstrelStore& store) override;
    void storeReplaced() override { refresh(); }
};

} // namespace ostrel
