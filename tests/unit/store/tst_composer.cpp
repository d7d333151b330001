// The composer's pure rules: the attach limits and their sentences, the
// reading of files on this device, the draft a taken-back message leaves,
// and what the user is told when part of it could not come back.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "store/ComposerRules.h"
#include "store/PendingFile.h"
#include "store/UnsentMessage.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// A failure ends the whole run with qFatal, because QVERIFY returns without a value and so cannot
// be used in a function that returns a path. The QFile closes when it goes out of scope, so the
// bytes are written out before the caller uses the path.
QString makeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Growing an empty file gives it the wanted size without writing megabytes of content; the added
// part reads as zeros.
QString makeSparseFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = makeFile(dir, name, {});
    if (!QFile::resize(path, size))
        qFatal("cannot resize %s", qPrintable(path));
    return path;
}

// outcome letter (r read, x refused, s refused for its size, n no room) + ":" + name + (":" + type or refusal)
QStringList describe(const QList<LocalFileRead>& reads)
{
    QStringList out;
    for (const LocalFileRead& one : reads) {
        switch (one.outcome) {
        case LocalFileRead::Outcome::read:
            // The text holds the byte count, not the bytes, so content has to be compared
            // separately, as is done for the picture.
            out.append(QStringLiteral("r:%1:%2:%3").arg(one.file.name, one.file.type).arg(one.file.data.size()));
            break;
        case LocalFileRead::Outcome::refused:
            out.append((one.tooLarge ? QStringLiteral("s:") : QStringLiteral("x:")) + one.refusal);
            break;
        case LocalFileRead::Outcome::noRoom:
            out.append(QStringLiteral("n:") + one.file.name);
            break;
        }
    }
    return out;
}

const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

} // namespace

// The tests call plain functions and value types. Those that need files put them in a
// QTemporaryDir, which deletes them when the test ends.
class TestComposer : public QObject {
    Q_OBJECT

private slots:
    void limitSentences()
    {
        QCOMPARE(tooManyFilesText(), QStringLiteral("Attach at most 10 files to one message."));
        // One byte over the limit still rounds to 25.0 MB, so the sentence shows the same figure
        // twice.
        QCOMPARE(fileTooLargeText(QStringLiteral("movie.mov"), kMaxAttachmentBytes + 1),
                 QStringLiteral("movie.mov is 25.0 MB. The limit is 25.0 MB."));
        // The LL suffix keeps the product in 64 bits: 3 GB is 3221225472 bytes, more than a 32-bit
        // int can hold.
        QCOMPARE(fileTooLargeText(QStringLiteral("disk.img"), 3LL * 1024 * 1024 * 1024),
                 QStringLiteral("disk.img is 3.0 GB. The limit is 25.0 MB."));
    }

    void previews_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("preview");
        QTest::newRow("png") << "image/png" << true;
        QTest::newRow("jpeg") << "image/jpeg" << true;
        QTest::newRow("gif") << "image/gif" << true;
        QTest::newRow("webp") << "image/webp" << true;
        QTest::newRow("heic") << "image/heic" << false;
        // The type is matched with its case. previews() passes the same bytes for every row, so
        // the type alone decides the result.
        QTest::newRow("capitals") << "IMAGE/PNG" << false;
        QTest::newRow("pdf") << "application/pdf" << false;
    }

    void previews()
    {
        QFETCH(QString, type);
        QFETCH(bool, preview);
        const auto got = previewFor(type, kPng);
        QCOMPARE(got.has_value(), preview);
        if (preview)
            QCOMPARE(*got, kPng);
    }

    void localFilesAreLookedAtBeforeTheyAreRead()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // Unreadable and too large: the size decides, the file is never opened.
        const QString huge = makeSparseFile(dir, QStringLiteral("huge.bin"), kMaxAttachmentBytes + 1);
        // The permissions go only after the file has its size, since growing it needs write
        // access.
        QVERIFY(QFile::setPermissions(huge, QFileDevice::Permissions()));
        // The limit is inclusive: a file of exactly this size is read, while huge.bin, one byte
        // larger, is refused.
        const QString exact = makeSparseFile(dir, QStringLiteral("exact.bin"), kMaxAttachmentBytes);
        // The name has no suffix, so image/png has to be found from the bytes.
        const QString picture = makeFile(dir, QStringLiteral("picture"), kPng);
        const QString notes = makeFile(dir, QStringLiteral("notes.txt"), "hello\n");

        // A pipe would block a read for ever: this returns at once.
        const QList<LocalFileRead> reads = readLocalFiles(
            {QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder"))),
             QUrl::fromLocalFile(huge), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt"))),
             QUrl(QStringLiteral("https://example.com/a.txt")), QUrl::fromLocalFile(exact),
             QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)},
            10);
        const QStringList expected{
            QStringLiteral("x:Could not attach pipe. Only files can be attached."),
            QStringLiteral("x:Could not attach folder. Only files can be attached."),
            QStringLiteral("s:huge.bin is 25.0 MB. The limit is 25.0 MB."),
            QStringLiteral("x:Could not attach missing.txt. Only files can be attached."),
            QStringLiteral("x:Could not attach https://example.com/a.txt. Only files on this device can be attached."),
            QStringLiteral("r:exact.bin:application/octet-stream:%1").arg(kMaxAttachmentBytes),
            QStringLiteral("r:picture:image/png:%1").arg(kPng.size()),
            QStringLiteral("r:notes.txt:text/plain:6"),
        };
        // With room to spare, one entry comes back for each URL, in the order given. This
        // comparison goes first: on a mismatch it leaves the test before at(6), the picture, is
        // reached.
        QCOMPARE(describe(reads), expected);
        QCOMPARE(reads.at(6).file.data, kPng);
    }

    void noFileIsReadWithoutRoom()
    {
        QTemporaryDir dir;
        // Traced with room for one file: the folder is refused and uses none, a.txt takes the
        // place, b.txt is reported as noRoom, and c.txt gets no entry at all, so four URLs give
        // three results.
        const QString a = makeFile(dir, QStringLiteral("a.txt"), "a");
        const QString b = makeFile(dir, QStringLiteral("b.txt"), "b");
        const QString c = makeFile(dir, QStringLiteral("c.txt"), "c");
        const QUrl folder = QUrl::fromLocalFile(dir.path());

        // A refusal takes no room; reading stops at the first file without room.
        QCOMPARE(describe(readLocalFiles({folder, QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)},
                                         1)),
                 (QStringList{QStringLiteral("x:Could not attach %1. Only files can be attached.")
                                  .arg(QFileInfo(dir.path()).fileName()),
                              QStringLiteral("r:a.txt:text/plain:1"), QStringLiteral("n:b.txt")}));
        // With no room from the start, the first file is already reported as noRoom.
        QCOMPARE(describe(readLocalFiles({QUrl::fromLocalFile(a)}, 0)), QStringList{QStringLiteral("n:a.txt")});
    }

    void draftAfterTakeBack_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("expected");
        // The draft is trimmed and set after a blank line, so "  Y \n" adds "\n\nY". A draft of
        // nothing but white space adds nothing, not even the line breaks.
        QTest::newRow("draft typed meanwhile follows") << "X" << "  Y \n" << "X\n\nY";
        QTest::newRow("spaces only") << "X" << " \n\t " << "X";
        QTest::newRow("no draft") << "X" << "" << "X";
        // The blank line depends on the draft alone, so an empty message still leaves two line
        // breaks in front of it.
        QTest::newRow("empty message text") << "" << "Y" << "\n\nY";
    }

    void draftAfterTakeBack()
    {
        QFETCH(QString, message);
        QFETCH(QString, draft);
        QFETCH(QString, expected);
        QCOMPARE(ostrel::draftAfterTakeBack(message, draft), expected);
    }

    void takeBackNotice()
    {
        QCOMPARE(TakeBackShortfall{}.notice(), std::nullopt);

        TakeBackShortfall one;
        one.removedFiles = {QStringLiteral("a.pdf")};
        // value_or turns a missing notice into an empty string, so the comparison fails with a
        // readable difference instead of reading an empty optional.
        QCOMPARE(one.notice().value_or(QString()),
                 QStringLiteral("Could not bring back a.pdf: the server no longer has it."));

        // With every kind of loss set, the sentences are joined in one order: removed files,
        // previews, quote. Two removed files also turn "it" into "them".
        TakeBackShortfall all;
        all.removedFiles = {QStringLiteral("a.pdf"), QStringLiteral("b.zip")};
        all.unloadedPreviews = {QStringLiteral("c.png")};
        all.quoteNotRestored = true;
        QCOMPARE(all.notice().value_or(QString()),
                 QStringLiteral("Could not bring back a.pdf, b.zip: the server no longer has them. Could not load c.png "
                                "from the server; it stays attached without a preview. The message’s quote was not "
                                "put back, since the message box already quotes something."));
    }

    void unsentMessages()
    {
        PendingFile uploaded;
        uploaded.attachment = FileAttachment{QStringLiteral("att-1"), QStringLiteral("a"), QStringLiteral("text/plain"),
                                             1, std::nullopt};
        const UnsentMessage a = UnsentMessage::compose(QStringLiteral("hi"), std::nullopt,
                                                       {uploaded, PendingFile{}, uploaded}, true);
        QVERIFY(!a.id.isNull());
        // Each compose() call makes a new id, so two messages with the same text can be told
        // apart.
        QVERIFY(a.id != UnsentMessage::compose(QStringLiteral("hi"), std::nullopt, {}, true).id);
        // The middle file has no attachment and is left out; an id that occurs twice is listed
        // twice, in the order of the files.
        QCOMPARE(a.attachmentIds(), (QList<QString>{QStringLiteral("att-1"), QStringLiteral("att-1")}));

        // The copy keeps a's id and differs in its error alone, so the comparison must look at
        // more than the id.
        UnsentMessage failed = a;
        failed.error = QStringLiteral("busy");
        QVERIFY(failed != a);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestComposer)
#include "tst_composer.moc"
