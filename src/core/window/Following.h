#pragma once
// How a view's state object follows the object it reads: the connections
// made for the object followed before are dropped, and each of `changes` of
// the new one (when there is one) is connected to `slot`. Main thread only.

#include <QList>
#include <QObject>

namespace ostrel {

template <class Source, class Receiver, class... Signals>
void follow(QList<QMetaObject::Connection>& connections, Source* source, Receiver* receiver, void (Receiver::*slot)(),
            Signals... changes)
{
    for (const auto& connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
    if (source)
        (connections.append(QObject::connect(source, changes, receiver, slot)), ...);
}

} // namespace ostrel
