#include "chat/ChatRowText.h"

#include "common/Following.h"

namespace ostrel {

ChatRowText::ChatRowText(QObject* parent) : RowText(parent) {}

void ChatRowText::setWindow(ChatWindowModel* window)
{
    if (m_window == window)
        return;
    m_window = window;
    follow(m_connections, window, [this](ChatWindowModel* followed) {
        return followRow(followed, this, MessageListModel::TextRole, [this] { return m_row; }, [this] { read(); });
    });
    emit windowChanged();
    read();
}

void ChatRowText::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    emit rowChanged();
    read();
}

void ChatRowText::read()
{
    // While rows move, the row number may for a moment lie outside the
    // window; the row is then about to learn its new one.
    if (!m_window || m_row < 0 || m_row >= m_window->rowCount())
        return;
    setText(m_window->textAt(m_row));
}

} // namespace ostrel
