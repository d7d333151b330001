// The broker's framing read from both ends of its socket: the broker reading
// a request (at most 65,535 bytes) and the app reading a reply (a larger
// limit), each fed in arbitrary pieces.
//
// The first byte picks the end and the cuts; the rest is what arrives. The
// reader must take exactly the bytes of one frame whatever the cuts, refuse
// an oversized frame from its header alone, and give back any body that the
// writing end framed. A complete body then goes to the JSON reader, as both
// ends do next.

#include <algorithm>
#include <cstdint>

#include <QByteArray>
#include <QtEndian>

#include "FuzzSupport.h"
#include "common/BrokerFraming.h"
#include "common/Json.h"

using namespace ostrel;

namespace {

// The app's limit for a reply, far above the request limit, so the two ends
// disagree on some frames. A header announcing up to it must not make the
// reader hold that much before the bytes come.
constexpr qsizetype kReplyLimit = 16 * 1024 * 1024;

struct Reading {
    BrokerFrameReader::Status status;
    qsizetype taken;
    QByteArray body;
};

Reading readInPieces(QByteArrayView bytes, qsizetype limit, fuzz::Cuts& cuts, std::size_t most)
{
    BrokerFrameReader reader(limit);
    qsizetype taken = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = std::min<qsizetype>(qsizetype(cuts.next(most)), bytes.size() - at);
        const qsizetype used = reader.feed(bytes.sliced(at, n));
        fuzz::check(used >= 0 && used <= n, "the reader took bytes it was not given");
        fuzz::check(reader.body().capacity() <= 2 * reader.body().size() + 4096,
                    "the reader holds memory for bytes that have not come");
        taken += used;
        // Bytes after the frame stay where they are.
        if (used < n)
            fuzz::check(reader.status() != BrokerFrameReader::Status::incomplete,
                        "an unfinished frame left bytes untaken");
        at += n;
    }
    return Reading{reader.status(), taken, reader.body()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool broker = bytes[0] & 1;
    const qsizetype limit = broker ? brokerMaxRequestBytes : kReplyLimit;
    const QByteArrayView input(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    fuzz::Cuts cuts(bytes[0] >> 1);
    const std::size_t most = 1 + (bytes[0] >> 1) % 64;

    BrokerFrameReader whole(limit);
    const qsizetype taken = whole.feed(input);
    const Reading pieces = readInPieces(input, limit, cuts, most);
    fuzz::check(pieces.status == whole.status() && pieces.taken == taken && pieces.body == whole.body(),
                "cutting the bytes changed the frame");

    if (input.size() >= brokerFrameHeaderBytes) {
        const quint32 announced = qFromBigEndian<quint32>(input.data());
        fuzz::check(whole.announcedSize() == announced, "the header was misread");
        if (announced > quint64(limit)) {
            fuzz::check(whole.status() == BrokerFrameReader::Status::tooLarge && taken == brokerFrameHeaderBytes
                            && whole.body().isEmpty(),
                        "an oversized frame was not refused at its header");
            return 0;
        }
        const bool whole_frame = input.size() >= brokerFrameHeaderBytes + qsizetype(announced);
        fuzz::check((whole.status() == BrokerFrameReader::Status::complete) == whole_frame,
                    "a frame completed with the wrong number of bytes");
        if (whole_frame) {
            fuzz::check(taken == brokerFrameHeaderBytes + qsizetype(announced)
                            && whole.body() == input.sliced(brokerFrameHeaderBytes, announced),
                        "the body is not the bytes after the header");
        }
    } else {
        fuzz::check(whole.status() == BrokerFrameReader::Status::incomplete && taken == input.size(),
                    "a partial header was not kept");
    }

    if (whole.status() == BrokerFrameReader::Status::complete)
        (void)json::parse(whole.body());

    // What the writing end frames always reads back, when within the limit.
    const QByteArrayView body = input.first(std::min(input.size(), limit));
    const QByteArray framed = brokerFrame(body);
    fuzz::Cuts again(bytes[0]);
    const Reading back = readInPieces(framed, limit, again, most);
    fuzz::check(back.status == BrokerFrameReader::Status::complete && back.taken == framed.size()
                    && back.body == body,
                "a framed body did not read back");
    return 0;
}
