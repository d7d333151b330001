#pragma once
// Lets QCOMPARE print any record that can write itself as JSON, so a failed
// comparison shows both records instead of nothing.

#include <QJsonValue>
#include <QtGlobal>

#include "common/Json.h"

namespace ostrel {

template <class T>
    requires requires(const T& t) { json::write(t); }
char* toString(const T& t)
{
    return qstrdup(json::serialize(json::write(t)).constData());
}

} // namespace ostrel
