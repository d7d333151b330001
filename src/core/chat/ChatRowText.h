#pragma once
// The text of one row of a chat window, read from the window model as it
// changes. A streamed delta reaches the rows as a change of the text role
// alone, which no row property takes: the row's views follow the text here,
// in C++, so the growing text never becomes a script string.
//
// Made by a chat row; main thread.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "chat/ChatWindowModel.h"
#include "message/RowText.h"

namespace ostrel {

class ChatRowText : public RowText {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ChatWindowModel* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)

public:
    explicit ChatRowText(QObject* parent = nullptr);

    ChatWindowModel* window() const { return m_window; }
    void setWindow(ChatWindowModel* window);
    int row() const { return m_row; }
    void setRow(int row);

signals:
    void windowChanged();
    void rowChanged();

private:
    void read();

    QPointer<ChatWindowModel> m_window;
    QList<QMetaObject::Connection> m_connections;
    int m_row = -1;
};

} // namespace ostrel
