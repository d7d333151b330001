#pragma once
// MenuKeyFilter: lets the app's bound keys win over a text field that has
// the focus. A text field claims some keys for editing (Ctrl+K deletes to the
// end of the line); while this filter lives, the keys in `sequences` are not
// offered to the focused item first, so the window's shortcut for them runs,
// as a menu's key does on other desktops.
//
// Installed on the application while it exists; main thread only.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class MenuKeyFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList sequences READ sequences WRITE setSequences NOTIFY sequencesChanged)

public:
    explicit MenuKeyFilter(QObject* parent = nullptr);
    ~MenuKeyFilter() override;

    QStringList sequences() const { return m_texts; }
    void setSequences(const QStringList& sequences);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void sequencesChanged();

private:
    QStringList m_texts;
    QList<QKeySequence> m_sequences;
};

} // namespace ostrel
