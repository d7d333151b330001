#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QJsonValue>
#include <QTest>

#include "common/Json.h"
#include "model/TimeTexts.h"

namespace ostrel::test {

// Parses JSON written in a test table; a typo in the table fails loudly.
inline QJsonValue jsonValue(const QByteArray& text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        qFatal("bad JSON in test table: %s: %s", text.constData(), qPrintable(parsed.error().describe()));
    return *parsed;
}

// New York's offset without its daylight saving, in American English.
inline CalendarSettings usEastern()
{
    return CalendarSettings{QTimeZone(-5 * 3600), QLocale(QLocale::English, QLocale::UnitedStates)};
}

} // namespace ostrel::test
