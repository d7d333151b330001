#pragma once
// How the demo server writes its answers: compact JSON, failures as the
// server's failure record, times as ISO-8601 in UTC.

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "support/FakeServer.h"

namespace ostrel::demo {

inline QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline test::FakeReply ok(const QJsonObject& object = {})
{
    return test::FakeReply::json(200, compact(object));
}

inline test::FakeReply failure(int status, const QString& sentence)
{
    return test::FakeReply::json(status, compact(QJsonObject{{"error", sentence}}));
}

inline QString isoTime(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

inline QString now()
{
    return isoTime(QDateTime::currentDateTimeUtc());
}

// The version the demo server reports.
inline constexpr char kVersion[] = "0.1.0";

} // namespace ostrel::demo
