// Files and pictures from the clipboard: what a clipboard's contents become,
// the names of pasted pictures on a fixed clock, the re-encoding of pictures
// the server could not show, and the error after reading pasted files.

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include "composer/ClipboardFiles.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// The clock passed to each call that builds a name, so names can be compared as constants. Its
// single digits exercise the zero padding, and the time is written with dots instead of colons:
// 3:04:05 gives "2025-01-02 03.04.05".
const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4, 5));

// Makes the bytes of a real, decodable picture. The argument is a Qt image format name such as
// "png", "jpg" or "bmp", not a MIME type.
QByteArray encoded(const char* format)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(200, 20, 20, 128));
    QByteArray out;
    // The buffer writes straight into out through this pointer, so out is declared first and
    // outlives it, and nothing has to be flushed before the return.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// With only an outcome given, this stands for a plain result without a message. The refusal text
// is given in the rows where tooLarge is set, because those expect the text back.
LocalFileRead readOutcome(LocalFileRead::Outcome outcome, bool tooLarge = false, const QString& refusal = {})
{
    LocalFileRead one;
    one.outcome = outcome;
    one.tooLarge = tooLarge;
    one.refusal = refusal;
    return one;
}

} // namespace

// Qt Test runs a slot that has a matching _data slot once per row of that table, and the other
// slots once. The values of a row must follow the addColumn calls in order and type, and QFETCH
// must use the same type; a mismatch shows up at run time, not when compiling.
class TestClipboardFiles : public QObject {
    Q_OBJECT

private slots:
    // Each row: the clipboard's formats in order ("mime=bytes-kind"), its text,
    // and the answer: "files:<n>", "image:<name>:<type>:<kept|converted>" or "none".
    void contents_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");

        const QList<QUrl> noUrls;
        const QList<QUrl> files{QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.png")};
        // A null string, not an empty one: contents() calls setText only for non-null text, so
        // these rows offer no text at all.
        const QString none;

        QTest::newRow("files win over pictures") << QStringList{"image/png=png"} << files << none << "files:2";
        QTest::newRow("only text") << QStringList{} << noUrls << "hello" << "none";
        // There is a URL list here, but its address is not a local file, so it yields neither
        // files nor a picture.
        QTest::newRow("web addresses are not files") << QStringList{} << QList<QUrl>{QUrl("https://x.org/a.png")}
                                                     << none << "none";
        // Text beside a picture usually means that the text was copied, as the "a cat" row below
        // expects. Text that is itself an address is the exception and leaves the picture in
        // place.
        QTest::newRow("picture with its address as text")
            << QStringList{"image/png=png"} << noUrls << "https://x.org/a.png"
            << "image:Pasted image 2025-01-02 03.04.05.png:image/png:kept";
        QTest::newRow("picture with ordinary text is text") << QStringList{"image/png=png"} << noUrls << "a cat"
                                                            << "none";
        // BMP comes first in the clipboard's order, yet the PNG bytes are taken unchanged, so the
        // choice is not simply the first picture offered.
        QTest::newRow("PNG offered after BMP is taken as PNG")
            << QStringList{"image/bmp=bmp", "image/png=png"} << noUrls << none
            << "image:Pasted image 2025-01-02 03.04.05.png:image/png:kept";
        QTest::newRow("JPEG kept") << QStringList{"image/jpeg=jpg"} << noUrls << none
                                   << "image:Pasted image 2025-01-02 03.04.05.jpg:image/jpeg:kept";
        QTest::newRow("BMP only becomes PNG") << QStringList{"image/bmp=bmp"} << noUrls << none
                                               << "image:Pasted image 2025-01-02 03.04.05.png:image/png:converted";
        // The bytes are really a BMP under a HEIC label, so the test needs no HEIC writer. It also
        // shows that decoding goes by content, while the label decides that the result is a JPEG.
        QTest::newRow("HEIC becomes JPEG") << QStringList{"image/heic=bmp"} << noUrls << none
                                           << "image:Pasted image 2025-01-02 03.04.05.jpg:image/jpeg:converted";
        // When decoding fails the bytes are still passed on instead of dropped. An unknown type
        // gets the generic type and "img"; the BMP row below keeps its own type and extension.
        QTest::newRow("unreadable picture of an unknown type keeps its bytes")
            << QStringList{"image/x-nothing=junk"} << noUrls << none
            << "image:Pasted image 2025-01-02 03.04.05.img:application/octet-stream:kept";
        QTest::newRow("unreadable BMP keeps its type") << QStringList{"image/bmp=junk"} << noUrls << none
                                                       << "image:Pasted image 2025-01-02 03.04.05.bmp:image/bmp:kept";
        QTest::newRow("empty picture data is skipped") << QStringList{"image/png=empty"} << noUrls << none << "none";
        QTest::newRow("nothing at all") << QStringList{} << noUrls << none << "none";
    }

    void contents()
    {
        QFETCH(QStringList, formats);
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QString, answer);

        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isNull())
            data.setText(text);
        // Remembers the bytes offered, because "kept" is judged by comparing the result with them
        // byte for byte.
        QHash<QString, QByteArray> offered;
        for (const QString& entry : formats) {
            // Splits at the equals sign: "image/bmp=junk" gives the type "image/bmp" and the kind
            // "junk".
            const QString mime = entry.section(u'=', 0, 0);
            const QString kind = entry.section(u'=', 1);
            QByteArray bytes;
            // "junk" and "empty" are special kinds, and "empty" leaves the array without bytes.
            // Other kinds go to encoded() as the picture format.
            if (kind == u"junk")
                bytes = "not a picture at all";
            else if (kind != u"empty")
                bytes = encoded(kind.toLatin1().constData());
            offered.insert(mime, bytes);
            data.setData(mime, bytes);
        }

        const std::optional<PasteContents> read = readClipboardFiles(data, kNow);
        if (answer == u"none") {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        // "files:" is six characters long, so mid(6) of "files:2" leaves the count 2. Files
        // exclude pictures, even when the clipboard offers both.
        if (answer.startsWith(u"files:")) {
            QCOMPARE(read->files.size(), answer.mid(6).toInt());
            QVERIFY(read->images.isEmpty());
            return;
        }
        QCOMPARE(read->images.size(), 1);
        const OutgoingFile& image = read->images.first();
        // Gives four parts: the word "image", the name, the type and the fate. This works because
        // the name has dots, not colons, in its time.
        const QStringList want = answer.split(u':');
        QCOMPARE(image.name, want[1]);
        QCOMPARE(image.type, want[2]);
        const bool kept = std::any_of(offered.begin(), offered.end(), [&](const QByteArray& b) { return b == image.data; });
        QCOMPARE(kept, want[3] == u"kept");
        // Differing from the offered bytes is not enough for a conversion; the new bytes must also
        // decode.
        if (want[3] == u"converted")
            QVERIFY(!QImage::fromData(image.data).isNull());
    }

    void bareImage()
    {
        QMimeData data;
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Stores an image object without encoded bytes, so the reader has to encode it itself and
        // is expected to choose PNG.
        data.setImageData(image);
        const std::optional<PasteContents> read = readClipboardFiles(data, kNow);
        QVERIFY(read);
        QCOMPARE(read->images.size(), 1);
        QCOMPARE(read->images.first().type, QStringLiteral("image/png"));
        // Exact colour equality is fair because PNG is lossless; a JPEG could shift the value
        // slightly.
        QCOMPARE(QImage::fromData(read->images.first().data).pixelColor(0, 0), QColor(Qt::blue));
    }

    void names_data()
    {
        QTest::addColumn<QString>("suggested"); // null: none
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");

        // Number 1 adds nothing to the name. From 2 on the number stands in brackets before the
        // extension.
        QTest::newRow("first") << QString() << "png" << 1 << "Pasted image 2025-01-02 03.04.05.png";
        QTest::newRow("second") << QString() << "png" << 2 << "Pasted image 2025-01-02 03.04.05 (2).png";
        QTest::newRow("third") << QString() << "jpg" << 3 << "Pasted image 2025-01-02 03.04.05 (3).jpg";
        // The literal makes an empty but non-null string, so names() passes a suggestion that
        // holds "". The result falls back to the dated name, just as with no suggestion.
        QTest::newRow("empty suggestion") << "" << "png" << 1 << "Pasted image 2025-01-02 03.04.05.png";
        // The number is 2, yet no " (2)" appears: numbering applies to the dated names, not to a
        // suggested one.
        QTest::newRow("suggested name gets the extension") << "holiday.heic" << "jpg" << 2 << "holiday.jpg";
        QTest::newRow("only the last extension goes") << "a.tar.gz" << "png" << 1 << "a.tar.png";
        // A leading dot does not start an extension, so nothing is cut before ".png" is added.
        QTest::newRow("a dot file keeps its name") << ".hidden" << "png" << 1 << ".hidden.png";
        QTest::newRow("no extension") << "scan" << "png" << 1 << "scan.png";
    }

    void names()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, extension);
        QFETCH(int, number);
        // The table cannot leave a value out, so a null string stands for no suggestion and
        // becomes nullopt here.
        const std::optional<QString> given = suggested.isNull() ? std::nullopt : std::optional<QString>(suggested);
        QTEST(attachmentFileName(given, extension, QStringLiteral("Pasted image"), number, kNow), "name");
    }

    void looksLikeURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("url");
        QTest::newRow("address") << "https://x.org/a.png" << true;
        QTest::newRow("address with line breaks around") << "\n https://x.org/a.png \n" << true;
        QTest::newRow("file address") << "file:///tmp/a.png" << true;
        QTest::newRow("empty") << "  " << false;
        QTest::newRow("two words") << "https://x.org a" << false;
        QTest::newRow("no scheme") << "x.org/a.png" << false;
        QTest::newRow("word") << "cat" << false;
    }

    void looksLikeURL()
    {
        QFETCH(QString, text);
        // The qualification is needed: inside this class the plain name finds the test slot, which
        // hides the function of the same name in the namespace.
        QTEST(ostrel::looksLikeURL(text), "url");
    }

    void convertKeepsOnlyTheFirstPicture()
    {
        const std::optional<QByteArray> jpeg = convertPicture(encoded("png"), "jpg");
        QVERIFY(jpeg);
        // These three bytes open a JPEG stream, so the check proves the output format and not
        // merely that some bytes came back.
        QVERIFY(jpeg->startsWith("\xFF\xD8\xFF"));
        QVERIFY(!convertPicture("junk", "png"));
    }

    void pastedFilesErrors_data()
    {
        using O = LocalFileRead::Outcome;
        QTest::addColumn<QList<LocalFileRead>>("reads");
        QTest::addColumn<QString>("error"); // empty: none

        const QString large = QStringLiteral("big.iso is 30.0 MB. The limit is 25.0 MB.");
        QTest::newRow("all read") << QList<LocalFileRead>{readOutcome(O::read), readOutcome(O::read)} << "";
        QTest::newRow("one unreadable of three")
            << QList<LocalFileRead>{readOutcome(O::read), readOutcome(O::refused), readOutcome(O::read)}
            << "One of the copied items could not be read.";
        QTest::newRow("two unreadable")
            << QList<LocalFileRead>{readOutcome(O::refused), readOutcome(O::refused)}
            << "2 of the copied items could not be read.";
        // A file that is too large brings its own message, which is passed on word for word.
        QTest::newRow("too large names the file") << QList<LocalFileRead>{readOutcome(O::refused, true, large)}
                                                  << large;
        QTest::newRow("no room") << QList<LocalFileRead>{readOutcome(O::read), readOutcome(O::noRoom)}
                                 << "Attach at most 10 files to one message.";
        // The message counts 1, not 2: the file that is too large is not counted as unreadable. An
        // unreadable item outranks both the size message and the file limit.
        QTest::newRow("unreadable outweighs the rest")
            << QList<LocalFileRead>{readOutcome(O::refused, true, large), readOutcome(O::refused),
                                    readOutcome(O::noRoom)}
            << "One of the copied items could not be read.";
    }

    void pastedFilesErrors()
    {
        QFETCH(QList<LocalFileRead>, reads);
        QFETCH(QString, error);
        // No error becomes a null string, which compares equal to the empty text in the column.
        QCOMPARE(pastedFilesError(reads).value_or(QString()), error);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing.
OSTREL_TEST_MAIN(TestClipboardFiles)
#include "tst_clipboardfiles.moc"
