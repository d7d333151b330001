/*
 * Compares multipart upload bodies byte for byte with hand-written ones. Each file's name, type
 * and data go into MultipartBody::build with a fixed boundary, which makes the whole output
 * predictable. Random boundaries are tested apart, by their shape and by the header value made
 * from them.
 */
#include <QRegularExpression>
#include <QTest>

#include "api/MultipartBody.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestMultipartBody : public QObject {
    Q_OBJECT
private slots:
    void bodyByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray b = "ostrel-00000000-0000-0000-0000-0000000000AB";
        // The data holds a line break and two dashes, like the start of a delimiter, and must pass
        // unchanged because the boundary does not follow them.
        QTest::newRow("plain file")
            << "notes.txt" << "text/plain" << QByteArray("hi\r\n--x")
            << QByteArray("--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"notes.txt\"\r\n"
                          "Content-Type: text/plain\r\n\r\nhi\r\n--x\r\n--" + b + "--\r\n");
        // Only the quote and the line break go, so the name becomes "abc; d é.png". The semicolon
        // is harmless inside the quotes.
        QTest::newRow("quote, CR and LF leave the name; the rest stays as UTF-8")
            << QString::fromUtf8("a\"b\r\nc; d é.png") << "image/png" << QByteArray("\x89PNG", 4)
            << QByteArray("--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"abc; d \xc3\xa9.png\""
                          "\r\nContent-Type: image/png\r\n\r\n\x89PNG\r\n--" + b + "--\r\n");
        // The headers and the blank line stay, with nothing after "Content-Type: ".
        QTest::newRow("empty file and empty type")
            << "empty" << "" << QByteArray()
            << QByteArray("--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"empty\"\r\n"
                          "Content-Type: \r\n\r\n\r\n--" + b + "--\r\n");
        // The break is removed and the rest is joined on, so the text stays inside the one header.
        QTest::newRow("a line break cannot add a header through the type")
            << "x" << "text/plain\r\nX-Evil: 1" << QByteArray("y")
            << QByteArray("--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x\"\r\n"
                          "Content-Type: text/plainX-Evil: 1\r\n\r\ny\r\n--" + b + "--\r\n");
    }

    void bodyByteForByte()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        // Must equal the boundary written into the expected bodies of the table.
        const QByteArray boundary = "ostrel-00000000-0000-0000-0000-0000000000AB";
        QCOMPARE(MultipartBody::build(boundary, OutgoingFile{name, type, data}), expected);
    }

    void boundaries()
    {
        static const QRegularExpression shape(
            QStringLiteral("^ostrel-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        const QByteArray first = MultipartBody::makeBoundary();
        const QByteArray second = MultipartBody::makeBoundary();
        QVERIFY(shape.match(QString::fromLatin1(first)).hasMatch());
        // "ostrel-" has 7 characters and the UUID form 36, which makes 43.
        QCOMPARE(first.size(), 43);
        QVERIFY(first != second);
        QCOMPARE(MultipartBody::contentType(first), "multipart/form-data; boundary=" + first);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestMultipartBody)
#include "tst_multipartbody.moc"
