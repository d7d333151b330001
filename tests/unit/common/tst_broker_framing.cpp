/*
 * Feeds byte streams to a BrokerFrameReader and checks how far it gets with them. A frame is a
 * four-byte length, highest byte first, then the body. brokerFrame() supplies whole frames, while
 * the limit tests write the header by hand so that it can announce a body that never comes. Each
 * test starts a fresh reader, because progress carries over from one feed() to the next.
 */
#include <QTest>

#include "common/BrokerFraming.h"
#include "support/TestMain.h"

using namespace ostrel;

class BrokerFramingTest : public QObject {
    Q_OBJECT

private slots:
    void frameInPieces_data();
    void frameInPieces();
    void sizeLimit_data();
    void sizeLimit();
    void takesOneFrameOnly();
    void holdsOnlyWhatCame();
};

void BrokerFramingTest::frameInPieces_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("byte by byte") << 1;
    // The header takes 4 bytes: pieces of 3 cut it in two, pieces of 5 bring one body byte along,
    // and 1000 exceeds the whole 23-byte frame.
    QTest::newRow("header split") << 3;
    QTest::newRow("header and a bit") << 5;
    QTest::newRow("all at once") << 1000;
}

void BrokerFramingTest::frameInPieces()
{
    QFETCH(int, piece);
    const QByteArray body = R"({"method":"status"})";
    const QByteArray frame = brokerFrame(body);
    // The body has 19 bytes, 0x13; the length does not count the header. The explicit 4 keeps the
    // zero bytes from ending the literal early.
    QCOMPARE(frame.left(4), QByteArray("\0\0\0\x13", 4));

    BrokerFrameReader reader;
    for (qsizetype at = 0; at < frame.size(); at += piece) {
        QCOMPARE(reader.status(), BrokerFrameReader::Status::incomplete);
        reader.feed(frame.mid(at, piece));
    }
    QCOMPARE(reader.status(), BrokerFrameReader::Status::complete);
    QCOMPARE(reader.body(), body);
}

void BrokerFramingTest::sizeLimit_data()
{
    QTest::addColumn<quint32>("announced");
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("empty") << quint32(0) << false;
    QTest::newRow("65,535") << quint32(65535) << false;
    QTest::newRow("65,536") << quint32(65536) << true;
    QTest::newRow("4 GiB") << quint32(0xffffffff) << true;
}

void BrokerFramingTest::sizeLimit()
{
    QFETCH(quint32, announced);
    QFETCH(bool, tooLarge);

    QByteArray bytes(4, '\0');
    // Highest byte first: 65,536 is 0x00010000 and becomes 00 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((announced >> (8 * (3 - i))) & 0xff);

    BrokerFrameReader reader;
    QCOMPARE(reader.feed(bytes), 4);
    QCOMPARE(reader.announcedSize(), announced);
    if (tooLarge) {
        // Refused before a byte of the body is taken.
        QCOMPARE(reader.status(), BrokerFrameReader::Status::tooLarge);
        QCOMPARE(reader.feed("more"), 0);
    } else {
        // With nothing announced, the header alone completes the frame.
        QCOMPARE(reader.status(), announced == 0 ? BrokerFrameReader::Status::complete
                                                 : BrokerFrameReader::Status::incomplete);
    }
}

void BrokerFramingTest::takesOneFrameOnly()
{
    const QByteArray stream = brokerFrame("{}") + brokerFrame("[]");
    BrokerFrameReader reader;
    // The stream holds 12 bytes, two frames of 4 + 2; the count returned tells the caller where
    // the second one starts.
    QCOMPARE(reader.feed(stream), 6);
    QCOMPARE(reader.body(), QByteArray("{}"));
}

void BrokerFramingTest::holdsOnlyWhatCame()
{
    // A header that announces a large body, then a few bytes of it: the
    // reader holds memory for what came, not for what was announced.
    const qsizetype limit = 16 * 1024 * 1024;
    BrokerFrameReader reader(limit);
    QByteArray header(4, '\0');
    header[0] = char(0x00);
    // 00 ff 00 00 announces 16,711,680 bytes, below the limit of 16,777,216, so the header is
    // accepted.
    header[1] = char(0xff);
    QCOMPARE(reader.feed(header), 4);
    QCOMPARE(reader.announcedSize(), quint32(0xff0000));
    QCOMPARE(reader.feed("{\"a\":"), 5);
    QCOMPARE(reader.status(), BrokerFrameReader::Status::incomplete);
    QVERIFY2(reader.body().capacity() < 4096, QByteArray::number(reader.body().capacity()).constData());
}

OSTREL_TEST_GUILESS_MAIN(BrokerFramingTest)
#include "tst_broker_framing.moc"
