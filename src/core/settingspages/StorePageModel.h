#pragma once
// StorePageModel: what the settings pages that edit the server's settings
// share. It follows one store (its settings, the save queue's state, the
// state snapshot, the connection and the server's version) and asks the page
// to work out what it shows again whenever one of them changes. A page
// derives from it, implements `refresh()` and emits `changed()` when what it
// shows differs. Made by its view; main thread.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"

namespace ostrel {

class OstrelStore;

class StorePageModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)

public:
    explicit StorePageModel(QObject* parent = nullptr);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);

signals:
    void storeChanged();
    // What the page shows changed; also after a refused or failed save, so
    // that a control the user moved shows the server's value again.
    void changed();

protected:
    // Works out what the page shows from the store; called on every change.
    virtual void refresh() = 0;

private:
    QPointer<OstrelStore> m_store;
    Connections m_connections;
};

} // namespace ostrel
