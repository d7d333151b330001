#pragma once
// Framing of the broker's local socket. A connection carries one request from
// the app and one reply from the broker; each is a 4-byte big-endian length
// followed by that many bytes of JSON. A request is at most 65,535 bytes.
// Used by both ends of the link; plain values, any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace ostrel {

inline constexpr qsizetype brokerMaxRequestBytes = 65535;
inline constexpr qsizetype brokerFrameHeaderBytes = 4;

// The length header followed by the body. The body must be shorter than 4 GiB.
QByteArray brokerFrame(QByteArrayView body);

// Collects one frame from a byte stream. A frame that announces more than the
// limit is refused as soon as its header is in, before any of its body is
// taken, so an oversized message is never buffered; a frame within the limit
// holds memory only for the bytes that have come.
class BrokerFrameReader {
public:
    enum class Status { incomplete, complete, tooLarge };

    explicit BrokerFrameReader(qsizetype maxBodyBytes = brokerMaxRequestBytes);

    // Takes bytes up to the end of the one frame; returns how many it took.
    // Once the frame is complete or refused, it takes nothing more.
    qsizetype feed(QByteArrayView bytes);

    Status status() const { return m_status; }
    // The length the header announced; valid once the header is in.
    quint32 announcedSize() const { return m_size; }
    // The frame's body; complete only when status() is complete.
    const QByteArray& body() const { return m_body; }

private:
    qsizetype m_max;
    QByteArray m_header;
    QByteArray m_body;
    quint32 m_size = 0;
    Status m_status = Status::incomplete;
};

} // namespace ostrel
