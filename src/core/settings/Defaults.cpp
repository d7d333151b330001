#include "settings/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace ostrel {

namespace {

std::unique_ptr<Defaults>& standardSlot()
{
    static std::unique_ptr<Defaults> slot;
    return slot;
}

// "-key value" pairs after the program path. A later pair for the same key
// wins. "--option" and a lone "-" are not keys.
QJsonObject parseArguments(const QStringList& arguments)
{
    QJsonObject out;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.size() < 2 || a.at(0) != u'-' || a.at(1) == u'-')
            continue;
        out.insert(a.mid(1), arguments.at(i + 1));
        ++i;
    }
    return out;
}

} // namespace

Defaults::Defaults(QString domain, QStringList arguments, QString folder)
    : m_domain(std::move(domain))
    , m_arguments(parseArguments(arguments))
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    if (isValidDomain(m_domain)) {
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        m_path = QDir(folder).filePath(m_domain + QStringLiteral(".json"));
        load();
    }
}

Defaults& Defaults::standard()
{
    auto& slot = standardSlot();
    if (!slot) {
        const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList{};
        slot = std::make_unique<Defaults>(QString::fromLatin1(appDomain), args);
    }
    return *slot;
}

void Defaults::setStandard(std::unique_ptr<Defaults> defaults)
{
    standardSlot() = std::move(defaults);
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

bool Defaults::setValue(const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        return remove(key);
    m_stored.insert(key, value);
    return write();
}

bool Defaults::remove(const QString& key)
{
    if (!m_stored.contains(key))
        return true;
    m_stored.remove(key);
    return write();
}

void Defaults::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_unreadable = true;
        return;
    }
    m_stored = doc.object();
}

bool Defaults::keepUnreadableAside()
{
    const QString stamp = m_clock().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = m_path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(m_path, aside)) {
        m_lastError = QStringLiteral("Could not keep the unreadable preferences file %1 aside.").arg(m_path);
        return false;
    }
    m_unreadable = false;
    return true;
}

bool Defaults::write()
{
    if (m_path.isEmpty()) {
        m_lastError = QStringLiteral("The preference domain “%1” is not a usable file name.").arg(m_domain);
        return false;
    }
    if (m_unreadable && QFileInfo::exists(m_path) && !keepUnreadableAside())
        return false;
    m_unreadable = false;

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = QStringLiteral("Could not write %1: %2").arg(m_path, file.errorString());
        return false;
    }
    file.write(QJsonDocument(m_stored).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        m_lastError = QStringLiteral("Could not write %1: %2").arg(m_path, file.errorString());
        return false;
    }
    m_lastError.clear();
    return true;
}

} // namespace ostrel
