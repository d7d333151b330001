#pragma once
// How a state object follows an object it reads: the connections made for
// the object followed before are dropped, and the new one (when there is
// one) is connected. Main thread only.

#include <QAbstractItemModel>
#include <QList>
#include <QObject>

namespace ostrel {

using Connections = QList<QMetaObject::Connection>;

// The object that emits `change` for `source`: the source itself, unless an
// overload beside the source's type names the part of it that does (a
// store's server state and chats).
template <class Source, class Signal>
Source* signalSource(Source* source, Signal)
{
    return source;
}

// For connections of several kinds: `connectTo(source)` makes them and
// returns them.
template <class Source, class Connect>
void follow(Connections& connections, Source* source, Connect connectTo)
{
    for (const auto& connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
    if (source)
        connections = connectTo(source);
}

// Connects each of `changes` of `source` to `slot`: a member function of
// `receiver`, or a function run with `receiver` as its context.
template <class Source, class Receiver, class Slot, class... Signals>
void follow(Connections& connections, Source* source, Receiver* receiver, Slot slot, Signals... changes)
{
    follow(connections, source, [&](Source* followed) {
        Connections made;
        (made.append(QObject::connect(signalSource(followed, changes), changes, receiver, slot)), ...);
        return made;
    });
}

// For one row of a list model: connects the changes of row `rowOf()` that
// touch `role` (or every role), and the model's resets, to `read`, run with
// `receiver` as its context. Returns the connections, for `follow`.
template <class Receiver, class RowOf, class Read>
Connections followRow(QAbstractItemModel* model, Receiver* receiver, int role, RowOf rowOf, Read read)
{
    Connections made;
    made.append(QObject::connect(model, &QAbstractItemModel::dataChanged, receiver,
                                 [rowOf, read, role](const QModelIndex& first, const QModelIndex& last,
                                                     const QList<int>& roles) {
                                     const int row = rowOf();
                                     if (row >= first.row() && row <= last.row()
                                         && (roles.isEmpty() || roles.contains(role)))
                                         read();
                                 }));
    made.append(QObject::connect(model, &QAbstractItemModel::modelReset, receiver, read));
    return made;
}

} // namespace ostrel
