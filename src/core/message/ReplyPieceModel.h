#pragma once
// The pieces of an agent reply (text runs and placed parts, in reading order)
// as a list model, for the reply body. A position that keeps a text run, or
// the part with the same id, keeps its view; a position that comes to hold
// another part gets a new one. Setting an equal message does nothing.
//
// Made by the view; main thread.

#include <QtQml/qqmlregistration.h>

#include "message/PositionalListModel.h"
#include "model/Message.h"
#include "model/ReplyPieces.h"

namespace ostrel {

class ReplyPieceModel : public PositionalListModel<ReplyPiece> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::Message message READ message WRITE setMessage NOTIFY messageChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TextRole,
        PartRole, // the Part
        PartIdRole,
    };

    explicit ReplyPieceModel(QObject* parent = nullptr);

    Message message() const { return m_message; }
    void setMessage(const Message& message);
    const QList<ReplyPiece>& pieces() const { return m_rows; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void messageChanged();

private:
    Message m_message;
};

} // namespace ostrel
