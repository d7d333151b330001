// Every symbol name the views use has an icon, and every icon draws.

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include "controls/SymbolIcons.h"
#include "environments/ConnectScreen.h"
#include "files/FileLinkMenus.h"

using namespace ostrel;

class TestSymbols : public QObject {
    Q_OBJECT

private slots:
    void everyMappedSymbolDraws()
    {
        SymbolIcons icons;
        for (const QString& symbol : SymbolIcons::symbols()) {
            QVERIFY2(QFile::exists(SymbolIcons::resourceFor(symbol)), qPrintable(symbol));
            QSize size;
            const QImage image = icons.requestImage(symbol + QStringLiteral("/FF0000"), &size, QSize(32, 32));
            QCOMPARE(size, QSize(32, 32));
            bool painted = false;
            for (int y = 0; y < image.height() && !painted; ++y) {
                for (int x = 0; x < image.width() && !painted; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    painted = c.alpha() > 200 && c.red() > 200 && c.green() < 50;
                }
            }
            QVERIFY2(painted, qPrintable(symbol + QStringLiteral(" drew nothing in the colour asked for")));
        }
    }

    // The choice, check and progress symbols show what they stand for: an
    // open ring for a choice not taken (never a busy spinner), a filled
    // centre for one taken, an empty box for an unticked check, a broken
    // ring for the session gauge, a question in a bubble for a question.
    void symbolsShowWhatTheyMean_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("centreFilled");
        QTest::addColumn<bool>("edgeDrawn");

        QTest::newRow("choice not taken") << "circle" << "circle-symbolic.svg" << false << true;
        QTest::newRow("choice taken") << "largecircle.fill.circle" << "radio-checked-symbolic.svg" << true << true;
        QTest::newRow("check not ticked") << "square" << "square-symbolic.svg" << false << true;
        QTest::newRow("check ticked") << "checkmark.square.fill" << "checkbox-checked-symbolic.svg" << true << true;
        QTest::newRow("session gauge") << "circle.dashed" << "circle-dashed-symbolic.svg" << false << true;
        QTest::newRow("question") << "questionmark.bubble" << "help-faq-symbolic.svg" << true << false;
    }

    void symbolsShowWhatTheyMean()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, icon);
        QFETCH(bool, centreFilled);
        QFETCH(bool, edgeDrawn);
        QCOMPARE(SymbolIcons::resourceFor(symbol).section(u'/', -1), icon);

        SymbolIcons icons;
        const QImage image = icons.requestImage(symbol + QStringLiteral("/000000"), nullptr, QSize(64, 64));
        // The middle quarter: empty in an outline, not in a mark.
        const auto opaqueNear = [&image](int cx, int cy) {
            for (int y = cy - 8; y <= cy + 8; ++y) {
                for (int x = cx - 8; x <= cx + 8; ++x) {
                    if (image.pixelColor(x, y).alpha() > 128)
                        return true;
                }
            }
            return false;
        };
        QCOMPARE(opaqueNear(32, 32), centreFilled);
        if (edgeDrawn) {
            // Somewhere along the left edge's middle third the outline shows.
            bool edge = false;
            for (int x = 2; x < 12 && !edge; ++x) {
                for (int y = 22; y < 42 && !edge; ++y)
                    edge = image.pixelColor(x, y).alpha() > 128;
            }
            QVERIFY(edge);
        }
    }

    void unknownSymbolDrawsNothing()
    {
        SymbolIcons icons;
        const QImage image = icons.requestImage(QStringLiteral("no.such.symbol/000000"), nullptr, QSize(8, 8));
        QCOMPARE(image.size(), QSize(8, 8));
        QCOMPARE(image.pixelColor(4, 4).alpha(), 0);
    }

    void symbolsNamedInViewsAreMapped()
    {
        // Views name symbols as `symbol: "…"` or `systemImage: "…"` (either
        // branch of a choice).
        const QRegularExpression line(QStringLiteral("(?:symbol|systemImage):\\s*(.*)$"),
                                      QRegularExpression::MultilineOption);
        // Empty texts are read too ("no symbol" in a choice), so that the
        // quotes around them never pair up with their neighbours'.
        const QRegularExpression literal(QStringLiteral("\"([^\"]*)\""));
        QStringList used;
        QDirIterator it(QStringLiteral(OSTREL_UI_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = line.globalMatch(text); m.hasNext();) {
                for (auto l = literal.globalMatch(m.next().captured(1)); l.hasNext();) {
                    const QString symbol = l.next().captured(1);
                    if (!symbol.isEmpty())
                        used.append(symbol);
                }
            }
        }
        QVERIFY(used.contains(QStringLiteral("checkmark.circle")));

        // Symbols that the screens' rules hand to the views.
        const QList<EnvironmentEntry> environments{
            {QStringLiteral("a"), QStringLiteral("A"), QUrl(QStringLiteral("https://a:8800")), false},
            {QStringLiteral("b"), QStringLiteral("B"), QUrl(QStringLiteral("http://localhost:8800")), false},
            {QStringLiteral("c"), QStringLiteral("C"), QUrl(QStringLiteral("https://c:8800")), false},
        };
        for (const auto& entry : ConnectScreen::menuEntries(environments, QStringLiteral("a")))
            used.append(entry.symbol);
        for (const PreviewImage::Source& source : {PreviewImage::Source{PreviewImage::File{}}, PreviewImage::Source{PreviewImage::Remote{}}}) {
            for (const auto& item : filelinkmenus::pictureMenu(source))
                used.append(item.symbol);
        }

        for (const QString& symbol : used)
            QVERIFY2(!SymbolIcons::resourceFor(symbol).isEmpty(), qPrintable(symbol + QStringLiteral(" has no icon")));
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
