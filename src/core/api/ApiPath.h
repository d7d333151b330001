#pragma once
// Putting ids into request paths. Every id that goes into a path passes
// through here: it becomes exactly one path segment, percent-encoded except
// for the unreserved characters (letters, digits, "-", ".", "_", "~"), so a
// "/", "?", "#" or "%" in it cannot change which resource is asked for. An id
// that is empty, "." or ".." would name another resource and is refused
// before anything is sent.

#include <initializer_list>

#include <QString>
#include <QStringView>

#include "api/OstrelError.h"
#include "common/Result.h"

namespace ostrel {

Result<QString, OstrelError> pathSegment(const QString& id);

// `pattern` with "%1", "%2", … replaced by the ids as path segments, e.g.
// apiPath(u"/agents/%1/messages/%2", {agentId, messageId}).
Result<QString, OstrelError> apiPath(QStringView pattern, std::initializer_list<QString> ids);

} // namespace ostrel
