#pragma once
// Builds the variants of a JSON fixture that decoding tables need: one key
// set, replaced or removed, leaving the rest of the fixture as it is.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "support/TestHelpers.h"

namespace ostrel::test {

// Sets the key at `path` ("workspace.backend.state") to the JSON `value`, or
// removes it when `value` is empty. Objects on the way are made as needed.
inline QJsonObject patched(QJsonObject object, const QString& path, const QByteArray& value)
{
    const qsizetype dot = path.indexOf(u'.');
    if (dot > 0) {
        const QString outer = path.first(dot);
        object[outer] = patched(object.value(outer).toObject(), path.sliced(dot + 1), value);
        return object;
    }
    if (value.isEmpty())
        object.remove(path);
    else
        object[path] = jsonValue(value);
    return object;
}

} // namespace ostrel::test
