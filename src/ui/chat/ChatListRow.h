#pragma once
// ChatListRow: what a row of the chat list tells ChatScroller, attached to
// the row's item: where its message starts below the row's top
// (`ChatListRow.messageY`), and the request to lay the row out now
// (`ChatListRow.onSettleWanted`), after which `messageY` is current.
//
// Made by the QML engine for each row that names it; main thread only.

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace ostrel {

class ChatListRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to the rows of the chat list.")
    QML_ATTACHED(ChatListRow)
    Q_PROPERTY(double messageY READ messageY WRITE setMessageY NOTIFY messageYChanged)

public:
    explicit ChatListRow(QObject* parent = nullptr) : QObject(parent) {}

    static ChatListRow* qmlAttachedProperties(QObject* object) { return new ChatListRow(object); }
    // The row's attached object; none for an item that names none.
    static ChatListRow* of(const QObject* row)
    {
        return row ? qobject_cast<ChatListRow*>(qmlAttachedPropertiesObject<ChatListRow>(row, false)) : nullptr;
    }

    double messageY() const { return m_messageY; }
    void setMessageY(double messageY)
    {
        if (m_messageY == messageY)
            return;
        m_messageY = messageY;
        emit messageYChanged();
    }
    void settle() { emit settleWanted(); }

signals:
    void messageYChanged();
    void settleWanted();

private:
    double m_messageY = 0;
};

} // namespace ostrel
