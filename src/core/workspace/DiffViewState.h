#pragma once
// DiffViewState: the diff sheet of one Workspace version. It asks the server
// for the version's diff once, when the sheet comes on screen, and holds its
// lines or the sentence of the failure; nothing reloads it while it stays
// open.
//
// Made by the sheet's view and destroyed with it; a reply that arrives after
// that is dropped. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "workspace/DiffLines.h"

namespace ostrel {

class OstrelStore;

class DiffViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString hash READ hash WRITE setHash NOTIFY hashChanged)
    Q_PROPERTY(ostrel::DiffLines* lines READ lines CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit DiffViewState(QObject* parent = nullptr);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    QString hash() const { return m_hash; }
    void setHash(const QString& hash);
    DiffLines* lines() const { return m_lines; }
    bool loaded() const { return m_loaded; }
    QString error() const { return m_error; }

    // Asks for the diff; once per view.
    Q_INVOKABLE void load();

signals:
    void storeChanged();
    void hashChanged();
    void loadedChanged();
    void errorChanged();

private:
    static QCoro::Task<> fetch(QPointer<DiffViewState> self);

    QPointer<OstrelStore> m_store;
    QString m_hash;
    DiffLines* m_lines;
    bool m_started = false;
    bool m_loaded = false;
    QString m_error;
};

} // namespace ostrel
