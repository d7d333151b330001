#pragma once
// The rows a chat list shows: the newest messages of an agent's thread from
// the window's start on, as a list model over the store's MessageListModel.
// The start is kept as the seq `from` (none: the newest 60) and found again
// after every change of the thread, so a page put in front of the thread or
// a message arriving at its end moves no shown row. Row changes pass
// through as the thread's own (one row for a streamed delta); a widening or
// narrowing window inserts or removes rows at the top.
//
// Paced, changed rows are held and passed on together at the next tick of
// the animation clock, which in the app is the next drawn frame: however
// fast deltas stream, the view takes at most one update per frame. A row
// change of a message's text alone (a delta) is passed on as the text role
// without the whole record, unless the message has parts or is a session
// mark, whose views read the text from the record: views read a message's
// text through its text role (ChatRowText).
//
// Made by ChatViewState; main thread. The thread model must outlive it or
// be replaced first.

#include <memory>
#include <optional>

#include <QAbstractAnimation>
#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "store/MessageListModel.h"

namespace ostrel {

class ChatWindowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chat view makes its own window.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int start READ start NOTIFY startChanged)

public:
    explicit ChatWindowModel(QObject* parent = nullptr);
    ~ChatWindowModel() override;

    void setThread(MessageListModel* thread);
    MessageListModel* thread() const { return m_thread; }
    void setFrom(std::optional<qint64> from);
    std::optional<qint64> from() const { return m_from; }
    void setPaced(bool paced);
    // Passes on the held row changes now.
    void passHeld();

    // The index in the thread of the first shown row.
    int start() const { return int(m_start); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The text of the message shown in `row`, which must be shown.
    QString textAt(int row) const { return m_thread->messages().at(m_start + row).text; }
    QHash<int, QByteArray> roleNames() const override;
    // The row of the message with this id, or -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString& id) const;

signals:
    void countChanged();
    void startChanged();

private:
    // Follows the thread's rows.
    QList<QMetaObject::Connection> watch(MessageListModel* thread);
    qsizetype sourceCount() const;
    // Moves the start to where the rules put it now.
    void settleStart();
    // A change of thread rows `first` to `last`, passed on now or held.
    void threadRowsChanged(qsizetype first, qsizetype last, const QList<int>& roles);
    void passOn(qsizetype first, qsizetype last, const QList<int>& roles);

    QPointer<MessageListModel> m_thread;
    std::optional<qint64> m_from;
    qsizetype m_start = 0;
    // While a source change is under way: its proxy rows, or -1 when it
    // lies before the window.
    qsizetype m_pendingFirst = -1;
    qsizetype m_pendingCount = 0;
    bool m_resetting = false;
    QList<QMetaObject::Connection> m_connections;
    // Held changes by thread row: their roles, none for every role.
    struct Held {
        qsizetype row = 0;
        QList<int> roles;
    };
    QList<Held> m_held;
    std::unique_ptr<QAbstractAnimation> m_tick;
};

} // namespace ostrel
