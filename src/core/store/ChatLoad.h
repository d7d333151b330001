#pragma once
// One page load of one agent's chat while it is in flight, and the changes
// that events made to that chat meanwhile. The store keeps at most one per
// agent; a load whose entry was replaced or removed is stale, runs to its end
// and has its result dropped.

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "model/Message.h"
#include "store/Completion.h"

namespace ostrel {

// A change to one message, kept so it can be replayed on a page that was read
// before the change happened.
struct Change {
    enum class Kind { put, edit, remove };

    Kind kind = Kind::remove;
    Message message;                    // put: the whole message
    std::function<void(Message&)> edit; // edit: applied in place

    static Change put(Message m) { return Change{Kind::put, std::move(m), {}}; }
    static Change change(std::function<void(Message&)> step) { return Change{Kind::edit, {}, std::move(step)}; }
    static Change remove() { return Change{Kind::remove, {}, {}}; }
};

struct RecordedChange {
    std::optional<qint64> at; // the id of the event that carried it, if any
    Change change;
};

// Recorded changes by message id, each list in arrival order.
using RecordedChanges = QHash<QString, QList<RecordedChange>>;

struct ChatLoad {
    qint64 token = 0;      // unique for the store's life
    qint64 generation = 0; // the connection the load started on
    std::optional<qint64> since;
    // Completed when the load's task has finished, whatever became of its
    // result; callers that join the load await it.
    std::shared_ptr<Completion> task;
    RecordedChanges changes;
};

} // namespace ostrel
