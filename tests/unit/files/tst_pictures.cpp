// Pictures of messages: the first-bytes table, the local picture test and its
// size limit, markdown images, where a picture comes from, the list of a
// message, galleries and stepping, and the viewer's zoom, key and save rules.

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "files/PictureRules.h"
#include "files/PictureViewer.h"
#include "model/PreviewImage.h"
#include "support/TestMain.h"

using namespace ostrel;
using PictureKind = picturerules::Kind;

// Test data columns are stored by meta type, so the optional kind is declared as one before
// kinds_data() adds it as a column and QFETCH reads it back.
Q_DECLARE_METATYPE(std::optional<PictureKind>)

namespace {

// Builds the opening box of an ISO media file: a big-endian size, the word ftyp, the major brand,
// a minor version, then the further brands. The size is written as given and not worked out from
// the brands, so a test can let the box claim less or more than the bytes that follow.
QByteArray ftyp(quint32 boxSize, const QList<QByteArray>& brands)
{
    QByteArray b;
    // The cast to char keeps the low eight bits of each shift, so 24 comes out as 00 00 00 18,
    // highest byte first.
    b.append(char(boxSize >> 24)).append(char(boxSize >> 16)).append(char(boxSize >> 8)).append(char(boxSize));
    b.append("ftyp");
    // The first entry is the major brand and sits at offset 8; the loop puts the others from
    // offset 16 on, after the minor version. An empty list still gives a well-formed head with the
    // filler brand.
    b.append(brands.value(0, "xxxx"));
    b.append("0000"); // minor version
    for (qsizetype i = 1; i < brands.size(); ++i)
        b.append(brands[i]);
    return b;
}

// The length is passed because the bytes contain NULs: without it QByteArray would stop after the
// eight signature bytes. 16 is 8 for the signature, 4 for the chunk length and 4 for IHDR.
const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
const QByteArray jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);

// The name has a default because most gallery tests tell pictures apart by address alone.
PreviewImage remote(const QString& address, const QString& name = QStringLiteral("p"))
{
    return PreviewImage{PreviewImage::Remote{QUrl(address)}, name, std::nullopt};
}

} // namespace

// Most tests are a pair: a _data slot fills a table and the slot of the same name runs once for
// each row, comparing one rule with the expected column. The rest build their messages, galleries
// or images in place. The only shared state is the temporary folder, so file names must not clash
// between tests that leave their files there; the folder and its contents go when the object is
// destroyed.
class TestPictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns an empty path when the file cannot be opened, which the caller has to check: QVERIFY
    // returns without a value and so cannot be used in a function that returns a string.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.path() + u'/' + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The bytes reach the disk when f goes out of scope and closes, which is before the caller
        // gets to use the path.
        f.write(bytes);
        return path;
    }

private slots:
    void kinds_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<std::optional<PictureKind>>("kind");

        QTest::newRow("PNG") << png << std::optional(PictureKind::png);
        QTest::newRow("JPEG") << jpeg << std::optional(PictureKind::jpeg);
        // No length is given here, so the array ends before the NUL and holds seven bytes: the six
        // of the signature and a 1.
        QTest::newRow("GIF89a") << QByteArray("GIF89a\1\0") << std::optional(PictureKind::gif);
        // A file shown as a picture must show the whole signature.
        QTest::newRow("PNG's first four bytes") << QByteArray("\x89PNG\0\0\0\0", 8) << std::optional<PictureKind>();
        QTest::newRow("GIF8 alone") << QByteArray("GIF8xx\1\0") << std::optional<PictureKind>();
        // The four bytes between RIFF and WEBP are the RIFF size; zero there does not stop the
        // match.
        QTest::newRow("WebP") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << std::optional(PictureKind::webp);
        // This row and the next hold the lower bound: 2 + 24 = 26 bytes are too few for a bitmap,
        // 2 + 25 = 27 are enough, though both start with BM.
        QTest::newRow("BMP of 26 bytes") << (QByteArray("BM") + QByteArray(24, 0)) << std::optional<PictureKind>();
        QTest::newRow("BMP of 27 bytes") << (QByteArray("BM") + QByteArray(25, 0)) << std::optional(PictureKind::bmp);
        QTest::newRow("TIFF little-endian") << QByteArray("II*\0", 4) << std::optional(PictureKind::tiff);
        QTest::newRow("TIFF big-endian") << QByteArray("MM\0*", 4) << std::optional(PictureKind::tiff);
        QTest::newRow("HEIC major brand") << ftyp(24, {"heic", "mif1"}) << std::optional(PictureKind::heif);
        // The head is 24 bytes long while the box claims 28, so the search has to stop at the end
        // of the bytes as well as at the end of the box. The brand avif is at offset 20, inside
        // both.
        QTest::newRow("AVIF after other brands") << ftyp(28, {"xxxx", "abcd", "avif"})
                                                 << std::optional(PictureKind::avif);
        // The literal is split after \x14 because the f of ftyp is a hex digit and would be read
        // as part of the escape. The box size is 0x14 = 20, and avif stands at offset 12, where
        // the minor version belongs, so it must not count.
        QTest::newRow("minor version is no brand") << (QByteArray("\0\0\0\x14" "ftypxxxxavif", 16) + "zzzz")
                                                   << std::optional<PictureKind>();
        // The major brand ends at offset 12, so a box of 8 cannot contain it, even though heic
        // does follow in the bytes.
        QTest::newRow("box smaller than 12") << ftyp(8, {"heic"}) << std::optional<PictureKind>();
        // The head has 20 bytes but the box ends at 16, exactly where avif begins. Reading on
        // would take a brand from data outside the box.
        QTest::newRow("brand past the box") << ftyp(16, {"xxxx", "avif"}) << std::optional<PictureKind>();
        QTest::newRow("text") << QByteArray("hello world") << std::optional<PictureKind>();
    }
    void kinds()
    {
        QFETCH(QByteArray, head);
        QFETCH(std::optional<PictureKind>, kind);
        QCOMPARE(picturerules::kindOfBytes(head), kind);
    }

    // The extension and the first bytes have to agree: a PNG passes as .png but not as .jpg or
    // .txt, and text does not pass as .png. The case of the extension makes no difference.
    void localPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isPicture");

        QTest::newRow("PNG named png") << "a.png" << png << true;
        QTest::newRow("PNG named jpg") << "b.jpg" << png << false;
        QTest::newRow("JPEG named jpg") << "c.jpg" << jpeg << true;
        QTest::newRow("JPEG named JPEG") << "d.JPEG" << jpeg << true;
        QTest::newRow("HEIF named heif") << "e.heif" << ftyp(24, {"heic"}) << true;
        QTest::newRow("text named png") << "f.png" << QByteArray("hello") << false;
        QTest::newRow("PNG named txt") << "g.txt" << png << false;
        // Zeros pad the head so that head and padding together make exactly kMaxPictureBytes. The
        // limit itself is still allowed; the next row adds one byte and is refused with the same
        // valid head.
        QTest::newRow("exactly the limit") << "h.png" << (png + QByteArray(picturerules::kMaxPictureBytes - png.size(), 0))
                                           << true;
        QTest::newRow("one byte over") << "i.png" << (png + QByteArray(picturerules::kMaxPictureBytes - png.size() + 1, 0))
                                       << false;
    }
    void localPictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isPicture);
        const QString path = write(name, bytes);
        QVERIFY(!path.isEmpty());
        // The first field tells whether the server runs on this computer. The name Studio plays no
        // part in this test; placeLabel() uses it in sources().
        const LocalFileContext local{true, std::nullopt, nullptr, QStringLiteral("Studio")};
        QCOMPARE(picturerules::localImageFile(path, local, QDir::homePath()).has_value(), isPicture);
        // Only a server on this computer names pictures here.
        const LocalFileContext away{false, std::nullopt, nullptr, QStringLiteral("Studio")};
        QVERIFY(!picturerules::localImageFile(path, away, QDir::homePath()));
        // The last two rows write files as large as the limit, so the file is removed after its
        // row instead of staying until the folder goes.
        QFile::remove(path);
    }

    // The name alone would pass the extension test, so this shows that a folder is turned away
    // too.
    void folderNamedLikePicture()
    {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("shots.png")));
        const LocalFileContext local{true, std::nullopt, nullptr, {}};
        QVERIFY(!picturerules::localImageFile(m_dir.path() + QStringLiteral("/shots.png"), local, QDir::homePath()));
    }

    // Alt text and target alternate in one flat list, which lets a single column hold several
    // images: two images give four strings, and an empty list means that no image was found.
    void markdownImages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs"); // alt, target, alt, target…

        QTest::newRow("none") << "no pictures here ![" << QStringList{};
        QTest::newRow("plain target") << "see ![cat](cat.png) now" << QStringList{"cat", "cat.png"};
        // Only a target in angle brackets may contain spaces. An empty alt text is kept as an
        // empty string, so the pairs stay aligned.
        QTest::newRow("angled target with spaces") << "![](<my shots/a b.png>)" << QStringList{"", "my shots/a b.png"};
        QTest::newRow("title ignored") << "![x](a.png \"A title\")" << QStringList{"x", "a.png"};
        // After the space only a quoted title may follow. Here b.png follows, so the whole text is
        // no image, rather than an image with the target a.
        QTest::newRow("plain ends at space") << "![x](a b.png)" << QStringList{};
        QTest::newRow("two in order") << "![1](a.png) and ![2](https://h/b.gif)"
                                      << QStringList{"1", "a.png", "2", "https://h/b.gif"};
    }
    void markdownImages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        QStringList got;
        for (const auto& image : picturerules::markdownImages(text))
            got << image.alt << image.target;
        QCOMPARE(got, pairs);
    }

    void sources()
    {
        const LocalFileContext local{true, std::nullopt, nullptr, QStringLiteral("Studio")};
        // The spaces around the address are part of the test: the target is trimmed before it is
        // taken for a web address.
        const auto web = picturerules::sourceForMarkdownTarget(QStringLiteral(" https://h/x.png "), local, {});
        QVERIFY(web && std::holds_alternative<PreviewImage::Remote>(*web));
        // An http scheme without a host goes through the file rules, which refuse it.
        QVERIFY(!picturerules::sourceForMarkdownTarget(QStringLiteral("http:x.png"), local, {}));

        // Without a context the label speaks of the user's own computer, with a remote server it
        // names that server, and with a local one there is nothing to tell. A web address gets no
        // label, whatever the server.
        QCOMPARE(picturerules::placeLabel(QStringLiteral("/tmp/a.png"), std::nullopt), std::optional<QString>("on your computer"));
        const LocalFileContext away{false, std::nullopt, nullptr, QStringLiteral("Studio")};
        QCOMPARE(picturerules::placeLabel(QStringLiteral("/tmp/a.png"), away), std::optional<QString>("on Studio"));
        QCOMPARE(picturerules::placeLabel(QStringLiteral("/tmp/a.png"), local), std::nullopt);
        QCOMPARE(picturerules::placeLabel(QStringLiteral("https://h/a.png"), away), std::nullopt);
    }

    void imagesOfMessages()
    {
        // Stands in for the client that turns an attachment id into an address. For a1 it gives
        // the very address that the first markdown image of the user's text uses, which is what
        // makes that image a repeat.
        const auto address = [](const QString& id) { return std::optional(QUrl(QStringLiteral("http://srv/api/attachments/") + id)); };
        Message user;
        user.id = QStringLiteral("m1");
        user.role = MessageRole::user;
        user.text = QStringLiteral("![again](http://srv/api/attachments/a1) ![web](https://h/w.png)");
        // Only a1 qualifies: a2 has its last field set to true, and a3 is a PDF.
        user.attachments = {FileAttachment{QStringLiteral("a1"), QStringLiteral("one.png"), QStringLiteral("image/png"), 1, {}},
                            FileAttachment{QStringLiteral("a2"), QStringLiteral("gone.png"), QStringLiteral("image/png"), 1, true},
                            FileAttachment{QStringLiteral("a3"), QStringLiteral("doc.pdf"), QStringLiteral("application/pdf"), 1, {}}};
        const auto list = picturerules::imagesOfMessage(user, std::nullopt, address, {});
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("one.png")); // attachments first, the repeat dropped
        QCOMPARE(list[1].name, QStringLiteral("web"));
        // Without a client the attachments are left out: only the text's two pictures remain.
        const auto withoutClient = picturerules::imagesOfMessage(user, std::nullopt, {}, {});
        QCOMPARE(withoutClient.size(), 2);
        QCOMPARE(withoutClient[0].name, QStringLiteral("again"));

        Message agent;
        agent.id = QStringLiteral("m2");
        agent.role = MessageRole::agent;
        agent.text = QStringLiteral("before ![a](https://h/a.png) after");
        agent.attachments = user.attachments; // not listed for a reply with parts
        CardPart card;
        card.title = QStringLiteral("Card");
        card.image = FileAttachment{QStringLiteral("c1"), QStringLiteral("card.png"), QStringLiteral("image/png"), 1, {}};
        card.body = QStringLiteral("![b](https://h/b.png)");
        MediaPart media;
        media.file = FileAttachment{QStringLiteral("v1"), QStringLiteral("shot.webp"), QStringLiteral("image/webp"), 1, {}};
        media.caption = QStringLiteral("A shot");
        // The number places a part within the text. "before " is 7 characters long, so the card
        // falls directly ahead of the markdown picture a, and the media part at 0 comes before all
        // text.
        agent.parts = {PlacedPart{Part(media), 0}, PlacedPart{Part(card), 7}};
        const auto pieces = picturerules::imagesOfMessage(agent, std::nullopt, address, {});
        QStringList names;
        for (const auto& image : pieces)
            names << image.name + u'|' + image.caption.value_or(QString());
        // The order is that of reading: the shot, the card's own image, the picture in the card's
        // body, then the one in the text. A media part gives its caption and a card its title as
        // caption; markdown pictures have none.
        QCOMPARE(names, (QStringList{"shot.webp|A shot", "card.png|Card", "b|", "a|"}));
    }

    // The absolute path, the notes.md target and the path that climbs out are left out. Unlike
    // imagesOfMessage(), the repeat stays in. Paths from the text come before those from parts,
    // even for a part placed at 0.
    void relativePaths()
    {
        Message m;
        m.text = QStringLiteral("![](shots/a.png) ![](/abs/b.png) ![](notes.md) ![](shots/a.png) ![](../up.png)");
        PromptPart prompt;
        prompt.detail = QStringLiteral("![](p.jpg)");
        m.parts = {PlacedPart{Part(prompt), 0}};
        QCOMPARE(picturerules::relativePicturePaths(m), (QList<QString>{"shots/a.png", "shots/a.png", "p.jpg"}));
    }

    void galleries()
    {
        const QList<PreviewImage> five{remote("http://h/1"), remote("http://h/2"), remote("http://h/3"),
                                       remote("http://h/4"), remote("http://h/5")};
        // Pictures that failed to show are known by id, so the indexes into the list stay as they
        // are and the rules have to skip the gap.
        const QSet<QString> gone{five[2].id()};
        // Index 3 is the fourth picture, but with index 2 gone it is the third of four. The
        // position counts from 1, the index from 0.
        QCOMPARE(ImageGallery::visiblePosition(3, five, gone), (ImageGallery::Position{3, 4}));
        // Stepping back from 3 passes over the missing 2 and lands on 1. The next two checks show
        // that stepping ends at both ends of the list and does not wrap round.
        QCOMPARE(ImageGallery::nextVisibleIndex(-1, five, 3, gone), std::optional<qsizetype>(1));
        QCOMPARE(ImageGallery::nextVisibleIndex(+1, five, 4, gone), std::nullopt);
        QCOMPARE(ImageGallery::nextVisibleIndex(-1, five, 0, gone), std::nullopt);
        // A picture that is itself gone has no position, and neither has an index beyond the list.
        QCOMPARE(ImageGallery::visiblePosition(2, five, gone).position, std::nullopt);
        QCOMPARE(ImageGallery::visiblePosition(9, five, gone).position, std::nullopt);

        QSet<QString> allButOne;
        for (const auto& image : five)
            allButOne.insert(image.id());
        allButOne.remove(five[1].id());
        QCOMPARE(ImageGallery::visiblePosition(1, five, allButOne), (ImageGallery::Position{1, 1}));
        QCOMPARE(ImageGallery::nextVisibleIndex(+1, five, 1, allButOne), std::nullopt);

        // The picture is found by its id, which comes from the address, so another name does not
        // matter. One that is not in the list gets a gallery of its own with index 0.
        const ImageGallery in = ImageGallery::forImage(remote("http://h/4", "other name"), five);
        QCOMPARE(in.index, 3);
        QCOMPARE(in.images.size(), 5);
        const ImageGallery alone = ImageGallery::forImage(remote("http://h/9"), five);
        QCOMPARE(alone.images.size(), 1);
        QCOMPARE(alone.index, 0);
    }

    void names()
    {
        // A web picture is named after the last part of its path, without the query, and after its
        // host when the path has no file name. A served one takes the name from its file path, not
        // from the request address.
        QCOMPARE(PreviewImage::fileName(PreviewImage::Remote{QUrl("https://h.example/a/b.png?x=1")}), QStringLiteral("b.png"));
        QCOMPARE(PreviewImage::fileName(PreviewImage::Remote{QUrl("https://h.example/")}), QStringLiteral("h.example"));
        QCOMPARE(PreviewImage::fileName(PreviewImage::Served{QUrl("http://s/api/files/image"), "a/b/c.png"}),
                 QStringLiteral("c.png"));
        QCOMPARE(PreviewImage::fileName(PreviewImage::Pending{QUuid::createUuid(), {}}), QStringLiteral("Image"));
        const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
        // The id uses capitals and no braces, whatever the spelling the UUID was read from.
        QCOMPARE(PreviewImage::idOf(PreviewImage::Pending{id, {}}), QStringLiteral("pending:0F8FAD5B-D9CB-469F-A165-70867728950E"));
        // The path is normalised for the id, so two spellings of the same file count as one
        // picture.
        QCOMPARE(PreviewImage::idOf(PreviewImage::File{QUrl::fromLocalFile("/a/./b/../c.png")}), QStringLiteral("/a/c.png"));
    }

    // A step multiplies or divides by 1.5 and is then held between 1 and 8: 2 becomes 3, 6 would
    // become 9 and stops at 8, and 1.2 would become 0.8 and stops at 1.
    void keyZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("expected"); // 0: not a zoom key

        QTest::newRow("plus from 6 stops at 8") << 6.0 << "+" << 8.0;
        QTest::newRow("equals zooms in") << 2.0 << "=" << 3.0;
        QTest::newRow("minus from 1.2 stops at 1") << 1.2 << "-" << 1.0;
        QTest::newRow("zero resets") << 5.0 << "0" << 1.0;
        QTest::newRow("other key") << 2.0 << "x" << 0.0;
    }
    void keyZoom()
    {
        QFETCH(double, zoom);
        QFETCH(QString, key);
        QFETCH(double, expected);
        // Zero can stand for "no zoom key" because the zoom does not go below 1.
        QCOMPARE(PictureViewer::keyZoom(zoom, key).value_or(0.0), expected);
    }

    // Zoom 1 means fitted to the stage, so the target from there is the zoom that shows the
    // picture at its own size: 4000 on a stage of 1000 is fitted at a quarter, hence 4. 3000 on
    // 300 would need 10 and is held at 8.
    void toggleZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("stage");
        QTest::addColumn<double>("target");

        QTest::newRow("4000 fitted to 1000") << 1.0 << QSizeF(4000, 1000) << QSizeF(1000, 1000) << 4.0;
        QTest::newRow("3000 fitted to 300 stops at 8") << 1.0 << QSizeF(3000, 300) << QSizeF(300, 300) << 8.0;
        // At 1.04 the picture's own size would hardly differ from the fitted one, so the toggle
        // goes to 2 instead; a picture smaller than the stage gets the same 2.
        QTest::newRow("ratio 1.04") << 1.0 << QSizeF(1040, 100) << QSizeF(1000, 1000) << 2.0;
        QTest::newRow("smaller than the stage") << 1.0 << QSizeF(200, 100) << QSizeF(1000, 1000) << 2.0;
        // A small tolerance decides whether the view counts as zoomed: 1.0005 is still taken as
        // fitted and goes to 4, while 1.002 is zoomed and goes back to 1.
        QTest::newRow("1.0005 is not zoomed") << 1.0005 << QSizeF(4000, 1000) << QSizeF(1000, 1000) << 4.0;
        QTest::newRow("1.002 fits again") << 1.002 << QSizeF(4000, 1000) << QSizeF(1000, 1000) << 1.0;
    }
    void toggleZoom()
    {
        QFETCH(double, zoom);
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, stage);
        QFETCH(double, target);
        QCOMPARE(PictureViewer::toggleTarget(zoom, image, stage), target);
    }

    void sideButtons()
    {
        QVERIFY(!PictureViewer::showsSideButtons(560));
        QVERIFY(PictureViewer::showsSideButtons(561));
    }

    // Only the part after the last slash or backslash is kept, then leading dots go: ../../.bashrc
    // gives .bashrc and then bashrc. When nothing is left, the name is Image.
    void saveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");

        QTest::newRow("plain") << "cat.png" << "cat.png";
        QTest::newRow("no extension kept as is") << "A cat" << "A cat";
        QTest::newRow("climbing path") << "../../.bashrc" << "bashrc";
        QTest::newRow("absolute path") << "/etc/passwd" << "passwd";
        QTest::newRow("backslashes") << "..\\..\\x.png" << "x.png";
        // U+202E turns the reading direction round and could make a name appear with a different
        // ending, so it is dropped along with the bell character. Both escapes take exactly four
        // digits, so the letters b and c after them are separate.
        QTest::newRow("control characters") << QStringLiteral("a\u0007b\u202Ec.png") << "abc.png";
        QTest::newRow("only dots") << "..." << "Image";
        QTest::newRow("ends in a separator") << "dir/" << "Image";
    }
    void saveNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QCOMPARE(PictureViewer::safeFileName(name), saved);
    }

    void savingWholeOrNothing()
    {
        const QString path = m_dir.path() + QStringLiteral("/saved.png");
        // The result is the error text, so no value means that the file was saved.
        QCOMPARE(PictureViewer::writeWhole(path, png), std::nullopt);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), png);
        // A folder that does not exist: the failure is told, nothing is written.
        const auto failed = PictureViewer::writeWhole(m_dir.path() + QStringLiteral("/missing/x.png"), png);
        QVERIFY(failed);
        QVERIFY(failed->startsWith(u"The picture could not be saved"));
        QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/missing/x.png")));
    }

    void decodeBounds()
    {
        QImage small(4, 3, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The buffer writes into bytes, which therefore holds the finished PNG after save() and
        // can be passed to decode() directly.
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
        QCOMPARE(PreviewImageCache::decode(bytes).value_or(QImage()).size(), QSize(4, 3));
        QVERIFY(!PreviewImageCache::decode(QByteArray("not a picture")));
        // A PNG header claiming 100000 × 100000 pixels is refused before decoding.
        QByteArray huge("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
        // The 13 bytes of the header chunk: width and height are each 00 01 86 A0, which is
        // 100000, followed by 8 bits a channel, colour type 6 and three zeros. At four bytes a
        // pixel such a picture would take 40 GB. The next line fills the place of the chunk's
        // checksum.
        huge.append("\0\x01\x86\xA0\0\x01\x86\xA0\x08\x06\0\0\0", 13);
        huge.append(QByteArray(4, 0));
        QVERIFY(!PreviewImageCache::decode(huge));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
