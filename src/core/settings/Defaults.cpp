/*
 * Keeps one domain's preferences in memory and writes them out as whole snapshots on a single
 * writer thread. A change to the stored values marks them dirty and arms a timer; when it fires,
 * or on `flush()`, a copy of all values goes to the thread pool as one job. Jobs and the main
 * thread share only the error sentence and the unreadable flag, both under a mutex.
 */
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

namespace ostrel {

namespace {

// "-key value" pairs after the program path. A later pair for the same key
// wins. "--option" and a lone "-" are not keys.
QJsonObject parseArguments(const QStringList& arguments)
{
    QJsonObject out;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // The word after a key is taken as its value even when it starts with a dash: "-a -b c"
        // gives a = "-b", and "c" is passed over.
        if (a.size() < 2 || a.at(0) != u'-' || a.at(1) == u'-')
            continue;
        out.insert(a.mid(1), arguments.at(i + 1));
        ++i;
    }
    return out;
}

// What the main thread and the writer thread share.
struct Shared {
    QMutex mutex;
    QString lastError;
    // The file on disk could not be read: it is renamed before the next write.
    bool unreadable = false;
};

// Renames the unreadable file to a free name stamped with `stamp`; gives the
// sentence of a failure.
QString keepAside(const QString& path, const QString& stamp)
{
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    // The stamp counts whole seconds, so a second file set aside within the same second gets "-2",
    // the next "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, aside))
        return QStringLiteral("Could not keep the unreadable preferences file %1 aside.").arg(path);
    return {};
}

} // namespace

struct Defaults::Writer {
    FileWriter write;
    // Each job holds its own reference, so a job never has to reach into the Defaults object.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    QTimer timer;
    // One thread, so writes reach the disk in the order they were made.
    QThreadPool pool;
    // Main thread only: the values have changed since the last snapshot was handed over.
    bool dirty = false;
};

Defaults::Defaults(QString domain, QStringList arguments, QString folder, FileWriter writer)
    : m_domain(std::move(domain))
    , m_arguments(parseArguments(arguments))
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_writer(std::make_unique<Writer>())
{
    m_writer->write = writer ? std::move(writer) : FileWriter(&Defaults::writeFile);
    m_writer->pool.setMaxThreadCount(1);
    m_writer->timer.setSingleShot(true);
    m_writer->timer.setInterval(writeDelay);
    QObject::connect(&m_writer->timer, &QTimer::timeout, [this] { startWrite(); });
    // A domain that is not valid leaves the path empty, and that empty path is what the setters
    // later test to report that there is no file.
    if (isValidDomain(m_domain)) {
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        m_path = QDir(folder).filePath(m_domain + QStringLiteral(".json"));
        load();
    }
}

bool Defaults::isValidDomain(QStringView domain)
{
    if (domain.isEmpty() || domain.startsWith(u'.'))
        return false;
    for (QChar c : domain) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'.' || c == u'-' || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

QJsonValue Defaults::value(const QString& key) const
{
    const auto arg = m_arguments.constFind(key);
    if (arg != m_arguments.constEnd())
        return *arg;
    return m_stored.value(key);
}

Defaults::~Defaults()
{
    flush();
}

bool Defaults::setValue(const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        return remove(key);
    const auto held = m_stored.constFind(key);
    // Nothing is queued for an equal value, but the result still tells whether the domain has a
    // file.
    if (held != m_stored.constEnd() && *held == value)
        return !m_path.isEmpty();
    m_stored.insert(key, value);
    return scheduleWrite();
}

bool Defaults::remove(const QString& key)
{
    if (!m_stored.contains(key))
        return true;
    m_stored.remove(key);
    return scheduleWrite();
}

QString Defaults::lastError() const
{
    QMutexLocker lock(&m_writer->shared->mutex);
    return m_writer->shared->lastError;
}

bool Defaults::scheduleWrite()
{
    if (m_path.isEmpty()) {
        QMutexLocker lock(&m_writer->shared->mutex);
        m_writer->shared->lastError =
            QStringLiteral("The preference domain “%1” is not a usable file name.").arg(m_domain);
        return false;
    }
    m_writer->dirty = true;
    // A running timer is not restarted, so a long burst is written about 250 ms after its first
    // change instead of being put off by each new one.
    if (!m_writer->timer.isActive())
        m_writer->timer.start();
    return true;
}

void Defaults::startWrite()
{
    // `flush()` comes here too, perhaps with the timer still running; stopping it avoids a
    // pointless second call.
    m_writer->timer.stop();
    if (!m_writer->dirty)
        return;
    m_writer->dirty = false;
    const QString stamp = m_clock().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // The values are captured by copy, so changes made while the job waits or runs belong to the
    // next snapshot.
    m_writer->pool.start([path = m_path, values = m_stored, stamp, write = m_writer->write,
                          shared = m_writer->shared] {
        bool unreadable = false;
        {
            QMutexLocker lock(&shared->mutex);
            unreadable = shared->unreadable;
        }
        QString error;
        // If the file has gone since it was read, there is nothing to keep. If renaming fails, the
        // write is skipped and the flag stays set, so the next write tries the rename again.
        if (unreadable && QFileInfo::exists(path))
            error = keepAside(path, stamp);
        if (error.isEmpty()) {
            unreadable = false;
            QDir().mkpath(QFileInfo(path).absolutePath());
            error = write(path, QJsonDocument(values).toJson(QJsonDocument::Indented));
        }
        QMutexLocker lock(&shared->mutex);
        shared->unreadable = unreadable;
        shared->lastError = error;
    });
}

void Defaults::flush()
{
    // The order matters: changes still waiting for the timer must be in the pool before the wait
    // begins.
    startWrite();
    m_writer->pool.waitForDone();
}

QString Defaults::writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
    file.write(bytes);
    // An error in the write above also makes the commit fail, so this one test covers both, and
    // the old file then stays as it was.
    if (!file.commit())
        return QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
    return {};
}

void Defaults::load()
{
    QFile file(m_path);
    // A missing file is a normal first run, not an unreadable one.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // No lock is needed: this runs in the constructor, before any job exists.
        m_writer->shared->unreadable = true;
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_writer->shared->unreadable = true;
        return;
    }
    m_stored = doc.object();
}

} // namespace ostrel
