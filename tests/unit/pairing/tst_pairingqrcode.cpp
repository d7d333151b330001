// The pairing code's QR code: it scans back to exactly the code (read by
// zbarimg), the same text gives the same picture, every module is plain
// black or white, and a text beyond the largest symbol gives none.

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "pairing/PairingQRCode.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// The picture enlarged without smoothing on a white margin, as a phone would
// see the card, scanned by zbarimg.
QString scanned(const QImage& code, const QTemporaryDir& dir)
{
    const int scale = 6;
    QImage card(code.width() * scale + 80, code.height() * scale + 80, QImage::Format_Grayscale8);
    card.fill(255);
    {
        QPainter painter(&card);
        painter.drawImage(QRect(40, 40, code.width() * scale, code.height() * scale), code);
    }
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!card.save(path))
        return QStringLiteral("(not saved)");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!zbar.waitForFinished(30000) || zbar.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("(zbarimg did not run: install zbar-tools)");
    return QString::fromUtf8(zbar.readAllStandardOutput());
}

QString qrCodeText(qsizetype length)
{
    QString text = QStringLiteral("OSTREL1.");
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    while (text.size() < length)
        text.append(alphabet.at(text.size() * 7 % alphabet.size()));
    return text;
}

} // namespace

class TestPairingQRCode : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void scansBackToExactlyTheCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a short code") << QStringLiteral("OSTREL1.eyJ1cmwiOiJodHRwOi8vMTAuMC4wLjU6ODgwMCJ9");
        QTest::newRow("a code of 2,099 characters") << qrCodeText(2099);
    }
    void scansBackToExactlyTheCode()
    {
        QFETCH(QString, text);
        const std::optional<QImage> image = PairingQRCode::makeImage(text);
        QVERIFY(image);
        // zbarimg ends what it read with one line end of its own.
        QCOMPARE(scanned(*image, m_dir), text + u'\n');
    }

    void sameTextSamePictureOfPlainModules()
    {
        const QString text = qrCodeText(300);
        const std::optional<QImage> first = PairingQRCode::makeImage(text);
        const std::optional<QImage> second = PairingQRCode::makeImage(text);
        QVERIFY(first && second);
        QCOMPARE(*first, *second);
        QCOMPARE(first->width(), first->height());
        for (int y = 0; y < first->height(); ++y)
            for (int x = 0; x < first->width(); ++x)
                QVERIFY(first->pixelColor(x, y) == Qt::black || first->pixelColor(x, y) == Qt::white);
    }

    void capacity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("2,953 bytes") << QString(2953, u'x') << true;
        QTest::newRow("2,954 bytes") << QString(2954, u'x') << false;
        // Counted in UTF-8 bytes, not characters: 1,477 two-byte letters.
        QTest::newRow("2,954 bytes of 1,477 letters") << QString(1477, QChar(0xE9)) << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void capacity()
    {
        QFETCH(QString, text);
        QFETCH(bool, drawn);
        QCOMPARE(PairingQRCode::makeImage(text).has_value(), drawn);
    }
};

OSTREL_TEST_MAIN(TestPairingQRCode)
#include "tst_pairingqrcode.moc"
