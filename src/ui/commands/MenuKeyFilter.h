#pragma once
// MenuKeyFilter: the window's keys for the app's menu entries. A bound key
// runs its entry wherever the focus is, also in a text field that has a use
// of its own for it (Ctrl+K deletes to the end of the line), as a menu's key
// does on other desktops: the filter claims the key before the focused item
// is asked, and reports the entry's action on the press.
//
// Installed on the application while it exists; main thread only.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

namespace ostrel {

class MenuKeyFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Maps with "sequence" (the key sequence in Qt's portable text) and
    // "action"; the first entry for a sequence wins.
    Q_PROPERTY(QVariantList keys READ keys WRITE setKeys NOTIFY keysChanged)

public:
    explicit MenuKeyFilter(QObject* parent = nullptr);
    ~MenuKeyFilter() override;

    QVariantList keys() const { return m_keys; }
    void setKeys(const QVariantList& keys);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void keysChanged();
    void activated(const QString& action);

private:
    // The action bound to the key of the event; empty when none.
    QString actionFor(const QKeyEvent& event) const;

    QVariantList m_keys;
    QList<std::pair<QKeySequence, QString>> m_bound;
};

} // namespace ostrel
