#pragma once
// An area that knows while the pointer is over it (`hovered`) and meanwhile
// shows its `help` as plain tooltip text, never markup. The tooltip is made
// the first time it is wanted, so the rows of a long list do not pay for one
// each. A help text that is costly to work out can wait for `hovered`.
// Main thread.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class HelpArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(QString help READ help WRITE setHelp NOTIFY helpChanged)

public:
    explicit HelpArea(QQuickItem* parent = nullptr);

    bool hovered() const { return m_hovered; }
    QString help() const { return m_help; }
    void setHelp(const QString& help);

signals:
    void hoveredChanged();
    void helpChanged();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void setHovered(bool hovered);
    void updateTip();

    bool m_hovered = false;
    QString m_help;
    QPointer<QObject> m_tip; // a HelpTip, once made
};

} // namespace ostrel
