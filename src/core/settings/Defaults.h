#pragma once
// Defaults: this device's preferences of one domain.
//
// The values live as one JSON object in "<config folder>/<domain>.json" (the
// XDG config folder unless a test names another). Launch arguments of the form
// "-key value" form an argument domain laid over the file: reads see the
// argument first, writes go to the file only, and an argument is never
// written. An argument's value is always text.
//
// Every write rewrites the file atomically. A file that exists but cannot be
// read as a JSON object is never overwritten: before the first write it is
// renamed to "<domain>.json.unreadable-<time>" and a fresh file is started.
//
// Owned by whoever makes it; the app's own is `Defaults::standard()`. Main
// thread only. The file is read once, when the object is made; changes that
// another process makes afterwards are not seen.

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "common/Json.h"

namespace ostrel {

class Defaults {
public:
    static constexpr auto appDomain = "com.tryostrel.ostrel";

    // `arguments` is the command line with the program path first; `folder`
    // empty means the XDG config folder.
    explicit Defaults(QString domain, QStringList arguments = {}, QString folder = {});

    // The app's defaults. Made on first use with the app's domain and the
    // application's arguments unless `setStandard` gave one before.
    static Defaults& standard();
    static void setStandard(std::unique_ptr<Defaults> defaults);

    // A domain names a file, so it may hold only letters, digits, ".", "-"
    // and "_", and may not start with ".".
    static bool isValidDomain(QStringView domain);

    QString domain() const { return m_domain; }
    // Empty when the domain is not valid; such a store keeps values in memory only.
    QString filePath() const { return m_path; }

    // The argument's value when the key was given on the command line, else
    // the stored one; undefined when neither has it.
    QJsonValue value(const QString& key) const;
    bool contains(const QString& key) const { return !value(key).isUndefined(); }
    QJsonValue argumentValue(const QString& key) const { return m_arguments.value(key); }
    // The value kept in the file, whatever the command line says.
    QJsonValue storedValue(const QString& key) const { return m_stored.value(key); }

    // The value read as T; none when absent or of another type.
    template <json::Decodable T>
    std::optional<T> get(const QString& key) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return std::nullopt;
        auto r = json::read<T>(v);
        if (!r)
            return std::nullopt;
        return std::move(r).value();
    }

    // Stores the value and writes the file. The value holds for this run even
    // when the write fails; the result says whether it reached the disk.
    bool setValue(const QString& key, const QJsonValue& value);

    template <json::Encodable T>
    bool set(const QString& key, const T& value)
    {
        return setValue(key, json::write(value));
    }

    // Removes the stored value (an argument stays). Removing an absent key
    // writes nothing.
    bool remove(const QString& key);

    // The sentence of the last failed write, empty after a good one.
    QString lastError() const { return m_lastError; }

    // Time used in the name of a file kept aside; tests give a fixed one.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    void load();
    bool write();
    bool keepUnreadableAside();

    QString m_domain;
    QString m_path;
    QJsonObject m_stored;
    QJsonObject m_arguments;
    bool m_unreadable = false;
    QString m_lastError;
    std::function<QDateTime()> m_clock;
};

} // namespace ostrel
