#pragma once
// EnvironmentsPageModel: the Environments page: one row per saved server
// with its symbol and a status line (on screen, an agent that needs the
// user, or how its store is connected), and the page's actions (show,
// rename, remove). Pinned to one server, the page offers no rename, remove,
// add or pair. Made by the page; main thread.

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "common/Following.h"
#include "store/OstrelStore.h"

namespace ostrel {

class Environments;

// What a row's status line is drawn from.
struct EnvironmentRowInputs {
    bool selected = false;
    bool needsAttention = false;
    bool unpaired = false;
    OstrelStore::Status status = OstrelStore::Status::connecting;
    bool connectError = false;
};

struct EnvironmentRowStatus {
    QString text;
    bool warn = false; // drawn in the attention colour
    bool operator==(const EnvironmentRowStatus&) const = default;
};

class EnvironmentsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("environments/Environments.h")
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY environmentsChanged)
    // [{id, name, symbol, status, warn, selected}], in the list's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool pinned READ pinned NOTIFY environmentsChanged)

public:
    explicit EnvironmentsPageModel(QObject* parent = nullptr);

    static EnvironmentRowStatus rowStatus(const EnvironmentRowInputs& inputs);
    // "desktopcomputer" for a server on this computer's loopback, else "network".
    static QString symbolFor(const QUrl& url);
    // The removal question; "this environment" when no name is given.
    Q_INVOKABLE static QString removeTitle(const QString& name);

    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    QVariantList rows() const { return m_rows; }
    bool pinned() const;

    Q_INVOKABLE void show(const QString& id);
    Q_INVOKABLE void rename(const QString& id, const QString& name);
    Q_INVOKABLE void remove(const QString& id);

signals:
    void environmentsChanged();
    void rowsChanged();

private:
    void update();
    void followStores();

    QPointer<Environments> m_environments;
    Connections m_environmentsConnections;
    Connections m_storeConnections;
    QVariantList m_rows;
};

} // namespace ostrel
