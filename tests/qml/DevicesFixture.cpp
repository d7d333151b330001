/*
 * Drives a real pairing host with a broker whose answers are plain data set by the test. The host
 * waits on a manual pause between polls, so time moves when poll() passes that pause and then runs
 * the event loop. makeHost() comes first, because it creates the broker that the setters write to;
 * calls() also works before it.
 */
#include "DevicesFixture.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QProcess>

using namespace ostrel;
using namespace ostrel::test;

namespace {

std::optional<QString> optionalText(const QVariantMap& map, const QString& key)
{
    if (!map.contains(key))
        return std::nullopt;
    return map.value(key).toString();
}

// Twenty rounds, since handling one event can post another, as when an answer leads to a further
// step.
void settleDevices()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

DevicesFixture::~DevicesFixture()
{
    end();
}

void DevicesFixture::end()
{
    // The host goes first, then the pause is passed so that a poll still waiting on it can finish,
    // and the event loop runs what that leaves behind. This happens before makeHost() replaces the
    // broker.
    m_host.reset();
    m_pause.pass();
    settleDevices();
}

PairingHost* DevicesFixture::makeHost()
{
    end();
    m_broker = std::make_shared<FakeDeviceBroker>();
    m_broker->devices.clear();
    m_host = std::make_unique<PairingHost>(m_broker, m_pause.pause());
    // Kept here, never collected by the engine.
    QJSEngine::setObjectOwnership(m_host.get(), QJSEngine::CppOwnership);
    return m_host.get();
}

void DevicesFixture::setDevices(const QVariantList& devices)
{
    m_broker->devices.clear();
    for (const QVariant& value : devices) {
        const QVariantMap map = value.toMap();
        m_broker->devices.append(PairedDevice{map.value(QStringLiteral("id")).toString(),
                                              map.value(QStringLiteral("label")).toString(),
                                              map.value(QStringLiteral("platform")).toString(),
                                              map.value(QStringLiteral("enrolledAt")).toString(),
                                              optionalText(map, QStringLiteral("lastUsedAt")),
                                              optionalText(map, QStringLiteral("revokedAt"))});
    }
}

void DevicesFixture::setCode(const QString& text, const QString& expiresAt)
{
    m_broker->invitation.text = text;
    m_broker->invitation.expiresAt = expiresAt;
}

void DevicesFixture::claim(const QVariantMap& claim)
{
    const PairingClaim made{claim.value(QStringLiteral("id")).toString(), claim.value(QStringLiteral("label")).toString(),
                            claim.value(QStringLiteral("platform")).toString(),
                            claim.value(QStringLiteral("code")).toString()};
    // The status takes the id of the current invitation, so the claim belongs to the code on
    // offer. It is appended, so statuses set earlier keep their place before it.
    m_broker->statuses.append(PairingStatus{PairingState::claimed, m_broker->invitation.id, std::nullopt, made});
}

void DevicesFixture::poll()
{
    m_pause.pass();
    settleDevices();
}

QStringList DevicesFixture::calls() const
{
    return m_broker ? m_broker->calls : QStringList();
}

QString DevicesFixture::scan(const QString& path) const
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // Waits up to 20 seconds. A missing program gives the same text, which a test can tell from a
    // picture with no code in it.
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("(zbarimg did not run)");
    return QString::fromUtf8(zbar.readAllStandardOutput());
}
