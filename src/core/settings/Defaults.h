#pragma once
// Defaults: this device's preferences of one domain.
//
// The values live as one JSON object in "<config folder>/<domain>.json" (the
// XDG config folder unless a test names another). Launch arguments of the form
// "-key value" form an argument domain laid over the file: reads see the
// argument first, writes go to the file only, and an argument is never
// written. An argument's value is always text.
//
// Values are answered from memory. A change is written to the file later and
// off the main thread: the changes of a burst (a pane being dragged) make one
// write, an unchanged value writes nothing, and writes reach the disk in the
// order they were made, each replacing the file atomically. `flush()` waits
// for everything still to be written; the app calls it at quit, and the
// destructor does. A file that exists but cannot be read as a JSON object is
// never overwritten: before the first write it is renamed to
// "<domain>.json.unreadable-<time>" and a fresh file is started.
//
// Owned by whoever makes it; the app's own belongs to its services. Used
// from the main thread only (its writer thread touches nothing but the file).
// The file is read once, when the object is made; changes that another
// process makes afterwards are not seen.

#include <chrono>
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
    // How long changes gather before they are written.
    static constexpr std::chrono::milliseconds writeDelay{250};

    // Writes the whole file at `path`; gives the sentence of a failure, empty
    // on success. Runs on the writer thread.
    using FileWriter = std::function<QString(const QString& path, const QByteArray& bytes)>;

    // `arguments` is the command line with the program path first; `folder`
    // empty means the XDG config folder; `writer` none means `writeFile`.
    explicit Defaults(QString domain, QStringList arguments = {}, QString folder = {}, FileWriter writer = {});
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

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

    // Stores the value and queues writing the file; an equal value counts as
    // written and writes nothing. The value holds for this run whatever
    // becomes of the write; false only when the domain has no file at all.
    bool setValue(const QString& key, const QJsonValue& value);

    template <json::Encodable T>
    bool set(const QString& key, const T& value)
    {
        return setValue(key, json::write(value));
    }

    // Removes the stored value (an argument stays). Removing an absent key
    // writes nothing.
    bool remove(const QString& key);

    // Writes what is still waiting and returns once every write has ended.
    void flush();

    // The sentence of the last failed write, empty after a good one. Known
    // once the write has ended (after `flush()` at the latest).
    QString lastError() const;

    // Time used in the name of a file kept aside; tests give a fixed one.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The writer used unless another is given: replaces the file atomically.
    static QString writeFile(const QString& path, const QByteArray& bytes);

private:
    struct Writer;

    void load();
    // Queues a write of the present values unless one is waiting already.
    bool scheduleWrite();
    // Hands the present values to the writer thread now.
    void startWrite();

    QString m_domain;
    QString m_path;
    QJsonObject m_stored;
    QJsonObject m_arguments;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<Writer> m_writer;
};

} // namespace ostrel
