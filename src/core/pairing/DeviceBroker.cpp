/*
 * Carries the pairing operations to the broker along two paths. Listing, starting, watching and
 * cancelling send an "admin" request marked with an op name, while approving and revoking hand a
 * map of texts to the link's authorize. Replies that carry data are decoded by one shared
 * coroutine, so a failed call and an unreadable reply reach the caller as the same failure type.
 * No state is kept between calls except the link pointer.
 */
#include "pairing/DeviceBroker.h"

namespace ostrel {

namespace {

QJsonObject deviceAdminRequest(const QString& op)
{
    QJsonObject request;
    request.insert(QStringLiteral("method"), QStringLiteral("admin"));
    request.insert(QStringLiteral("op"), op);
    return request;
}

// A relayed request whose result is read as T.
template <class T>
QCoro::Task<Result<T, BrokerCallFailure>> relayDevicesAs(BrokerLink* link, QJsonObject request)
{
    // The link pointer and the request are parameters, so the coroutine's frame holds its own
    // copies and nothing here reads the BrokerDevices after the wait. The link itself must stay
    // alive until the reply arrives.
    auto reply = co_await link->send(std::move(request));
    if (!reply) {
        BrokerCallFailure failure = reply.error();
        co_return failure;
    }
    json::Decoded<T> read = json::read<T>(reply.value());
    if (!read)
        co_return BrokerDevices::unreadable(read.error());
    T value = std::move(read).value();
    co_return value;
}

// The device list comes inside an object, under "devices".
struct BrokerDeviceList {
    QList<PairedDevice> devices;
    static json::Decoded<BrokerDeviceList> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        BrokerDeviceList list;
        r.required(QStringLiteral("devices"), list.devices);
        return r.finish(std::move(list));
    }
};

} // namespace

json::Decoded<HostInvitation> HostInvitation::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    HostInvitation invitation;
    r.required(QStringLiteral("id"), invitation.id);
    r.required(QStringLiteral("text"), invitation.text);
    r.required(QStringLiteral("expiresAt"), invitation.expiresAt);
    return r.finish(std::move(invitation));
}

BrokerCallFailure BrokerDevices::unreadable(const json::DecodeError& error)
{
    return BrokerCallFailure{QStringLiteral("The broker’s reply could not be read: ") + error.describe(), false, false};
}

DeviceBroker::Answer<QList<PairedDevice>> BrokerDevices::listDevices()
{
    auto list = co_await relayDevicesAs<BrokerDeviceList>(m_link, deviceAdminRequest(QStringLiteral("devices")));
    if (!list) {
        BrokerCallFailure failure = list.error();
        co_return failure;
    }
    // Callers get the bare list; the wrapping object exists only to match the shape of the reply.
    QList<PairedDevice> devices = std::move(list).value().devices;
    co_return devices;
}

DeviceBroker::Answer<HostInvitation> BrokerDevices::startPairing()
{
    return relayDevicesAs<HostInvitation>(m_link, deviceAdminRequest(QStringLiteral("pair.start")));
}

DeviceBroker::Answer<PairingStatus> BrokerDevices::pairingStatus()
{
    return relayDevicesAs<PairingStatus>(m_link, deviceAdminRequest(QStringLiteral("pair.status")));
}

DeviceBroker::Answer<BrokerDone> BrokerDevices::cancelPairing(QString invitation)
{
    QJsonObject request = deviceAdminRequest(QStringLiteral("pair.cancel"));
    request.insert(QStringLiteral("invitation"), invitation);
    // Read from the member before the wait, so this is not used once the coroutine resumes.
    BrokerLink* link = m_link;
    auto reply = co_await link->send(std::move(request));
    if (!reply) {
        BrokerCallFailure failure = reply.error();
        co_return failure;
    }
    // Any reply without an error counts as cancelled; its content is not looked at.
    co_return BrokerDone{};
}

DeviceBroker::Answer<BrokerDone> BrokerDevices::approvePairing(QString claim, QString code)
{
    // authorize takes a flat map of texts and names the operation under "type", where the relayed
    // requests use "op".
    QMap<QString, QString> action;
    action.insert(QStringLiteral("type"), QStringLiteral("pair.approve"));
    action.insert(QStringLiteral("claim"), claim);
    action.insert(QStringLiteral("code"), code);
    return m_link->authorize(std::move(action));
}

DeviceBroker::Answer<BrokerDone> BrokerDevices::revokeDevice(QString device)
{
    QMap<QString, QString> action;
    action.insert(QStringLiteral("type"), QStringLiteral("device.revoke"));
    action.insert(QStringLiteral("deviceId"), device);
    return m_link->authorize(std::move(action));
}

} // namespace ostrel
