#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QJsonValue>
#include <QTest>

#include "common/Json.h"

namespace ostrel::test {

// Parses JSON written in a test table; a typo in the table fails loudly.
inline QJsonValue jsonValue(const QByteArray& text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        qFatal("bad JSON in test table: %s: %s", text.constData(), qPrintable(parsed.error().describe()));
    return *parsed;
}

} // namespace ostrel::test
