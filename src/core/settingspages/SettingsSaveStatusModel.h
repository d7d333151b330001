#pragma once
// SettingsSaveStatusModel: what a settings page says about the saves of the
// fields it edits: one status line (saving, waiting for another field,
// checking after a reconnect, a failed check with Retry) and the problems of
// its fields, sorted by their text. `quiet` leaves out everything about other
// fields and checks. Reads the store's mirrors of the save queue. Main thread.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "store/SettingsField.h"

namespace ostrel {

class OstrelStore;

struct SettingsStatusLines {
    QString line;        // empty: no status line
    bool saving = false; // the line is the progress of one of the page's own fields
    bool retry = false;  // the line offers Retry
    QStringList problems;
    bool operator==(const SettingsStatusLines&) const = default;
};

class SettingsSaveStatusModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("store/OstrelStore.h")
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QStringList fields READ fields WRITE setFields NOTIFY fieldsChanged)
    Q_PROPERTY(bool quiet READ quiet WRITE setQuiet NOTIFY fieldsChanged)
    Q_PROPERTY(QString line READ line NOTIFY linesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY linesChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY linesChanged)
    Q_PROPERTY(QStringList problems READ problems NOTIFY linesChanged)

public:
    explicit SettingsSaveStatusModel(QObject* parent = nullptr);

    static SettingsStatusLines describe(const SettingsSaving& saving, const SettingsProblems& problems,
                                        const QList<SettingsField>& fields, bool quiet);

    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    QStringList fields() const { return m_fields; }
    void setFields(const QStringList& fields);
    bool quiet() const { return m_quiet; }
    void setQuiet(bool quiet);
    QString line() const { return m_lines.line; }
    bool saving() const { return m_lines.saving; }
    bool canRetry() const { return m_lines.retry; }
    QStringList problems() const { return m_lines.problems; }

    // Reads again at once while a check waits after a failed read.
    Q_INVOKABLE void retry();

signals:
    void storeChanged();
    void fieldsChanged();
    void linesChanged();

private:
    void update();

    QPointer<OstrelStore> m_store;
    QList<QMetaObject::Connection> m_storeConnections;
    QStringList m_fields;
    bool m_quiet = false;
    SettingsStatusLines m_lines;
};

} // namespace ostrel
