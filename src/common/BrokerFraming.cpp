/*
 * Builds and reads length-prefixed frames. The reader is a small state machine: feed() fills the
 * header, then the body, across as many calls as the bytes need, until the status leaves
 * incomplete.
 */
#include "common/BrokerFraming.h"

#include <algorithm>

#include <QtEndian>

namespace ostrel {

QByteArray brokerFrame(QByteArrayView body)
{
    Q_ASSERT(quint64(body.size()) <= 0xffffffffu);
    QByteArray out(brokerFrameHeaderBytes, Qt::Uninitialized);
    // A body of 300 bytes gets the header 00 00 01 2C.
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    out.append(body.data(), body.size());
    return out;
}

BrokerFrameReader::BrokerFrameReader(qsizetype maxBodyBytes) : m_max(maxBodyBytes) {}

qsizetype BrokerFrameReader::feed(QByteArrayView bytes)
{
    qsizetype used = 0;
    while (m_status == Status::incomplete && used < bytes.size()) {
        const qsizetype left = bytes.size() - used;
        if (m_header.size() < brokerFrameHeaderBytes) {
            const qsizetype take = std::min(brokerFrameHeaderBytes - m_header.size(), left);
            m_header.append(bytes.data() + used, take);
            used += take;
            if (m_header.size() < brokerFrameHeaderBytes)
                break;
            // The header is complete exactly once, so the size is decided here. An empty body
            // completes at once, as no further byte need come.
            m_size = qFromBigEndian<quint32>(m_header.constData());
            if (quint64(m_size) > quint64(m_max))
                m_status = Status::tooLarge;
            else if (m_size == 0)
                m_status = Status::complete;
            // The body grows as its bytes come: a header alone does not get
            // the announced size reserved.
            continue;
        }
        // Never takes past this frame: with 10 announced, 7 held and 5 offered, it takes 3.
        const qsizetype take = std::min(qsizetype(m_size) - m_body.size(), left);
        m_body.append(bytes.data() + used, take);
        used += take;
        if (m_body.size() == qsizetype(m_size))
            m_status = Status::complete;
    }
    return used;
}

} // namespace ostrel
