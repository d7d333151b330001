#pragma once
// The messages of one agent's chat, oldest first, as a list model for the
// chat view. Owned by the store, which is its only writer; one model per agent
// lives as long as the store. A model can be empty in two ways: the chat was
// never loaded (`loaded` false, the store holds no thread for the agent) or it
// was loaded and has no messages.
//
// Every change is incremental: a streamed delta is one dataChanged on one row
// with the roles it touched; a merged page becomes removals, insertions and
// changed rows matched by message id. Main thread only.

#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "model/Message.h"
#include "store/RecordListModel.h"

namespace ostrel {

class MessageListModel : public RecordListModel<Message> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Message lists belong to the store.")
    Q_PROPERTY(QString agentId READ agentId CONSTANT)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SeqRole,
        AgentIdRole,
        RoleRole,
        FromAgentIdRole,
        TextRole,
        AttachmentsRole,
        ActivityRole,
        PartsRole,
        StatusRole,
        ErrorRole,
        CommitRole,
        QuoteRole,
        CreatedAtRole,
        MessageRecordRole, // the whole Message
    };
    Q_ENUM(Role)

    explicit MessageListModel(QString agentId, QObject* parent = nullptr);

    QString agentId() const { return m_agentId; }
    bool isLoaded() const { return m_loaded; }
    int count() const { return int(m_rows.size()); }
    const QList<Message>& messages() const { return m_rows; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // ---- the store's writes -------------------------------------------------

    // Holds `messages` as the thread (loaded), changing only the rows that differ.
    void setMessages(QList<Message> messages);
    // Back to "never loaded", with no rows.
    void unload();
    // The row of the newest message with this id, or -1. Looked up in an
    // index made on the first lookup after the rows changed.
    qsizetype lastRowOf(const QString& id) const;
    void replaceAt(qsizetype row, Message message);
    // What an edit changes, so that views redraw only that (and whatever
    // reads the whole record).
    enum class Edited { anything, text, activity, parts };
    // Applies `edit`, a callable on Message&, to one row and reports the
    // roles of `what`. A text edit that gives the message its first text, or
    // takes its last, is reported as a change of anything: whether there is
    // text decides what a row shows, and views may read the text alone.
    template <class Edit>
    void editAt(qsizetype row, Edit&& edit, Edited what)
    {
        const QString id = m_rows.at(row).id;
        const bool hadText = !m_rows.at(row).text.isEmpty();
        edit(m_rows[row]);
        if (m_rows.at(row).id != id)
            forgetRows();
        if (what == Edited::text && hadText == m_rows.at(row).text.isEmpty())
            what = Edited::anything;
        reportEdited(row, what);
    }
    void append(Message message);
    // Removes every row with this id; true when any was removed.
    bool removeAll(const QString& id);
    // Stable sort by seq alone, keeping persistent indexes on their messages.
    void sortBySeq();

signals:
    void loadedChanged();
    void countChanged();

private:
    void setLoaded(bool loaded);
    void reportEdited(qsizetype row, Edited what);
    // The rows moved or an id changed: the index is made again when next asked.
    void forgetRows();

    QString m_agentId;
    bool m_loaded = false;
    // The last row of each id, while `m_lastRowsKnown`.
    mutable QHash<QString, qsizetype> m_lastRows;
    mutable bool m_lastRowsKnown = false;
};

} // namespace ostrel
