/*
 * Feeds byte strings to imageKind() and checks which MIME type and file extension come back, or
 * that nothing does. QTest calls kinds_data() first to fill a table, then runs kinds() once per
 * row. An empty mimeType in a row means that no kind is expected. Several rows sit right where the
 * data becomes just long enough to decide.
 */
#include <QTest>

#include "window/ImageKind.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestImageKind : public QObject {
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("mimeType"); // empty: none
        QTest::addColumn<QString>("extension");

        QTest::newRow("empty") << QByteArray() << "" << "";
        QTest::newRow("one byte of a JPEG") << QByteArray("\xFF", 1) << "" << "";
        QTest::newRow("two bytes of a JPEG") << QByteArray("\xFF\xD8", 2) << "" << "";
        QTest::newRow("three bytes of a PNG") << QByteArray("\x89PN", 3) << "" << "";
        // Four bytes are enough, though the full PNG signature has eight.
        QTest::newRow("four bytes of a PNG") << QByteArray("\x89PNG", 4) << "image/png" << "png";
        // The explicit length keeps the bytes after the first NUL; without it QByteArray would
        // stop there and hold 8 bytes instead of 16.
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "image/png" << "png";
        QTest::newRow("JPEG is jpg") << QByteArray("\xFF\xD8\xFF", 3) << "image/jpeg" << "jpg";
        QTest::newRow("JPEG with more") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) << "image/jpeg" << "jpg";
        QTest::newRow("GIF87a") << QByteArray("GIF87a") << "image/gif" << "gif";
        QTest::newRow("GIF89a") << QByteArray("GIF89a\x01\0\x01\0") << "image/gif" << "gif";
        QTest::newRow("GIF8 alone") << QByteArray("GIF8") << "image/gif" << "gif";
        QTest::newRow("RIFF WebP of 11 bytes") << QByteArray("RIFF\0\0\0\0WEB", 11) << "" << "";
        // The four bytes after RIFF give a size, here 36 for data of only 12 bytes; it does not
        // affect the result, nor do the ff bytes in the next row.
        QTest::newRow("RIFF WebP of 12 bytes") << QByteArray("RIFF\x24\0\0\0WEBP", 12) << "image/webp" << "webp";
        QTest::newRow("WebP with more") << QByteArray("RIFF\xff\xff\xff\xffWEBPVP8 ", 16) << "image/webp" << "webp";
        QTest::newRow("RIFF that is not WebP") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << "" << "";
        QTest::newRow("text") << QByteArray("hello, world") << "" << "";
        // Pictures the app shows but does not name for sending.
        QTest::newRow("TIFF") << QByteArray("II*\0\x08\0\0\0\0\0\0\0", 12) << "" << "";
        QTest::newRow("BMP") << (QByteArray("BM") + QByteArray(40, 0)) << "" << "";
        QTest::newRow("signature not at the start") << QByteArray(" GIF89a") << "" << "";
    }

    void kinds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, mimeType);
        QFETCH(QString, extension);

        const std::optional<ImageKind> kind = imageKind(data);
        if (mimeType.isEmpty()) {
            QVERIFY(!kind);
            return;
        }
        // QVERIFY returns from the function when it fails, so the lines below never dereference an
        // empty optional.
        QVERIFY(kind);
        QCOMPARE(kind->mimeType, mimeType);
        QCOMPARE(kind->extension, extension);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestImageKind)
#include "tst_imagekind.moc"
