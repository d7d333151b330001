/*
 * Turns each new message into rows: setMessage splits it into pieces and lets the inherited
 * setRows send the row signals, and data then answers from m_rows under the role names that QML
 * delegates bind to.
 */
#include "message/ReplyPieceModel.h"

namespace ostrel {

ReplyPieceModel::ReplyPieceModel(QObject* parent)
    : PositionalListModel(parent)
{
}

void ReplyPieceModel::setMessage(const Message& message)
{
    if (message == m_message)
        return;
    // Must be worked out before m_message is overwritten. A change of status alone, for example,
    // leaves the rows untouched yet still emits messageChanged.
    const bool piecesMayDiffer = message.text != m_message.text || message.parts != m_message.parts;
    m_message = message;
    if (piecesMayDiffer) {
        setRows(m_message.replyPieces(), [](const ReplyPiece& a, const ReplyPiece& b) {
            return a.kind() == b.kind() && (a.kind() == ReplyPiece::Kind::text || a.part().id() == b.part().id());
        });
    }
    emit messageChanged();
}

QVariant ReplyPieceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReplyPiece& piece = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(piece.kind());
    case TextRole:
        return piece.text();
    case PartRole:
        return QVariant::fromValue(piece.part().part);
    case PartIdRole:
        return piece.part().id();
    default:
        return {};
    }
}

QHash<int, QByteArray> ReplyPieceModel::roleNames() const
{
    return {{KindRole, "kind"}, {TextRole, "text"}, {PartRole, "part"}, {PartIdRole, "partId"}};
}

} // namespace ostrel
