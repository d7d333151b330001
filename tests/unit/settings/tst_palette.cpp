/*
 * Pins down which colours a palette gives for a theme name and a light or dark mode, how a custom
 * palette overrides them, and how hex text becomes a colour. The table-driven tests turn results
 * into hex text first, so a failure shows readable digits. The others build a Palette with
 * Palette::make, change single fields by hand and compare whole values, which also relies on the
 * equality that the last test checks. No state is shared between the tests.
 */
#include <QTest>

#include "settings/Palette.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Gives the form the tables use: six upper-case digits without the #. A colour that is not fully
// opaque gets /a at the end, so a wrong alpha fails the comparison instead of hiding behind right
// digits: 1A2B3C at alpha 128 becomes 1A2B3C/a.
QString hex(const QColor& c)
{
    return c.name(QColor::HexRgb).mid(1).toUpper() + (c.alpha() == 255 ? QString() : QStringLiteral("/a"));
}

// The fourteen theme colours, bg to ok, then danger, dangerWash, warn.
QStringList colours(const Palette& p)
{
    QStringList out;
    // This order is the order of the digits in each expected row, so a colour added or moved here
    // has to be added or moved in every row too. The palette's dark flag is not in the list and
    // needs its own check.
    for (const QColor& c : {p.bg, p.rail, p.panel, p.surface, p.ink, p.muted, p.faint, p.line, p.lineSoft, p.hover,
                            p.accent, p.accentInk, p.accentWash, p.ok, p.danger, p.dangerWash, p.warn})
        out.append(hex(c));
    return out;
}

} // namespace

// Qt Test pairs a slot with its table by name: x_data runs first and x then runs once per row.
// Renaming one of the two without the other leaves the test without its rows.
class TestPalette : public QObject {
    Q_OBJECT

private slots:
    void builtInThemes_data()
    {
        // QFETCH finds a column by this text and checks its type at run time, so names and types
        // must match those in the test exactly; the compiler does not notice a difference.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("expected");

        // The last three colours depend on the mode alone and are the same for all five themes.
        // The leading space separates them from the row's fourteenth colour, so that splitting at
        // spaces gives 17 entries, as many as colours() returns.
        const QString light = QStringLiteral(" B3261E FBE9E7 9A6700");
        const QString dark = QStringLiteral(" F2A39B 3A2422 E6C27A");
        // bg rail panel surface ink muted faint line lineSoft hover accent accentInk accentWash ok
        QTest::newRow("mono light") << "mono" << false
            << "F5F5F4 EDEDEC FAFAFA FFFFFF 1B1B1B 6B6B6B 9D9D9D DCDCDB E8E8E7 E5E5E4 1F1F1F FFFFFF EBEBEA 3F7D4E" + light;
        QTest::newRow("forest light") << "forest" << false
            << "F4F3EE ECEBE4 FAF9F6 FFFFFF 1C201B 667062 9AA195 DDDCD3 E8E7DF E4E3DB 2F6B3A FFFFFF E2ECDE 2F6B3A" + light;
        QTest::newRow("ocean light") << "ocean" << false
            << "F2F4F6 E9EDF1 F9FAFB FFFFFF 1A1F26 5F6B78 95A0AB D8DEE5 E5E9EE E1E6EC 2457A6 FFFFFF E1E9F6 2F7A4A" + light;
        QTest::newRow("ember light") << "ember" << false
            << "F6F3EF EEE9E3 FBF9F6 FFFFFF 221C17 75685C A99D91 E0D8CF EBE5DE E7E0D8 B4532A FFFFFF F6E3D8 3F7D4E" + light;
        QTest::newRow("plum light") << "plum" << false
            << "F5F3F6 ECE9EF FAF9FB FFFFFF 1F1A24 6C6377 A199AB DDD8E3 E8E4EC E4DFE9 6B3FA0 FFFFFF EBE2F5 3F7D4E" + light;
        QTest::newRow("mono dark") << "mono" << true
            << "141414 111111 191919 202020 E8E8E8 A0A0A0 6E6E6E 2E2E2E 262626 282828 ECECEC 141414 2B2B2B 8FC59A" + dark;
        QTest::newRow("forest dark") << "forest" << true
            << "131714 111411 181C19 1F2520 E3E8E0 9BA697 6B7568 2D352D 252C25 262E27 A9CE99 13200F 253424 A9CE99" + dark;
        QTest::newRow("ocean dark") << "ocean" << true
            << "12161B 0F1317 171C22 1E252D E1E7EE 98A4B1 67727E 2A333D 232B34 252E38 9CBCF0 0F1A2B 1F2B3D 8FC59A" + dark;
        QTest::newRow("ember dark") << "ember" << true
            << "181411 14110E 1D1915 25201B ECE4DC AB9D90 75695E 362E27 2C2520 2E2721 F0A77F 2A140A 3A2A20 8FC59A" + dark;
        QTest::newRow("plum dark") << "plum" << true
            << "161319 121015 1B181F 231F28 E8E2EE A69EB0 706879 322C39 29242F 2B2531 C7A6EF 1E1230 2F2540 8FC59A" + dark;
        // An unknown name is no error: it gives the same colours as the mono light row above.
        QTest::newRow("unknown theme is mono") << "teal" << false
            << "F5F5F4 EDEDEC FAFAFA FFFFFF 1B1B1B 6B6B6B 9D9D9D DCDCDB E8E8E7 E5E5E4 1F1F1F FFFFFF EBEBEA 3F7D4E" + light;
    }

    void builtInThemes()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QFETCH(QString, expected);
        const Palette p = Palette::make(theme, dark);
        // On a mismatch Qt reports the index of the first differing entry, counted from 0 in the
        // order of colours(): index 10 is the accent.
        QCOMPARE(colours(p), expected.split(u' '));
        QCOMPARE(p.dark, dark);
    }

    void defaultIsLightMono()
    {
        QCOMPARE(Palette(), Palette::make(u"mono", false));
        QVERIFY(!Palette().dark);
    }

    void customPalette()
    {
        CustomPalette custom;
        custom.dark = {{QStringLiteral("accent"), QStringLiteral("#FF8800")}};
        // Black would show at once if the light map leaked into the dark palette: bg would be
        // 000000 instead of ocean's 12161B.
        custom.light = {{QStringLiteral("bg"), QStringLiteral("#000000")}};

        // The dark map overrides the base's dark row; the light map is not read.
        Palette expected = Palette::make(u"ocean", true);
        // One field changes, from 9CBCF0 to FF8800. The whole-value comparison then proves that
        // the other colours and the dark flag still come from the base.
        expected.accent = QColor(0xFF, 0x88, 0x00);
        QCOMPARE(Palette::make(u"custom", true, u"ocean", custom), expected);

        // Only the custom theme reads the custom palette.
        QCOMPARE(Palette::make(u"ocean", true, u"ocean", custom), Palette::make(u"ocean", true));

        // A custom theme based on itself has no row and falls back to mono.
        QCOMPARE(Palette::make(u"custom", false, u"custom"), Palette::make(u"mono", false));
    }

    void customPaletteKeys()
    {
        CustomPalette custom;
        // Two of these six keys take effect. line-soft is read with its hyphen, while lineSoft is
        // ignored, and danger, dangerWash and warn keep the base's colours whatever the map says.
        custom.light = {
            {QStringLiteral("line-soft"), QStringLiteral("123456")},
            {QStringLiteral("lineSoft"), QStringLiteral("#ABCDEF")},
            {QStringLiteral("danger"), QStringLiteral("#000000")},
            {QStringLiteral("dangerWash"), QStringLiteral("#000000")},
            {QStringLiteral("warn"), QStringLiteral("#000000")},
            {QStringLiteral("accent-ink"), QStringLiteral("#12345")},
        };
        const Palette base = Palette::make(u"forest", false);
        Palette expected = base;
        expected.lineSoft = QColor(0x12, 0x34, 0x56);
        // An unreadable override gives grey, not the table's colour.
        expected.accentInk = QColor(0x9D, 0x9D, 0x9D);
        QCOMPARE(Palette::make(u"custom", false, u"forest", custom), expected);
    }

    void fromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with #") << "#1A2B3C" << "1A2B3C";
        QTest::newRow("without #") << "1A2B3C" << "1A2B3C";
        QTest::newRow("lower case") << "#1a2b3c" << "1A2B3C";
        // The length is judged after one leading # is taken off and must be six. Hence five and
        // seven digits fail, as do a leading space or a second #, which make seven characters.
        QTest::newRow("five digits") << "#12345" << "9D9D9D";
        QTest::newRow("seven digits") << "#1234567" << "9D9D9D";
        QTest::newRow("leading space") << " 123456" << "9D9D9D";
        QTest::newRow("two #") << "##123456" << "9D9D9D";
        QTest::newRow("letter beyond f") << "#12345G" << "9D9D9D";
        // A sign counts as one of the six characters and the rest is read as a number: +12345 is
        // 0x12345, padded to 012345. A minus passes only when the value is zero, since -00001
        // would be negative.
        QTest::newRow("plus and five digits") << "+12345" << "012345";
        QTest::newRow("# plus and five digits") << "#+abcde" << "0ABCDE";
        QTest::newRow("minus and zeros") << "-00000" << "000000";
        QTest::newRow("minus and other digits") << "-00001" << "9D9D9D";
        QTest::newRow("two signs") << "+-1234" << "9D9D9D";
        QTest::newRow("sign alone in six") << "+" << "9D9D9D";
        QTest::newRow("empty") << "" << "9D9D9D";
        QTest::newRow("0x prefix") << "0x1234" << "9D9D9D";
        QTest::newRow("six non-ASCII digits") << QString::fromUtf8("١٢٣٤٥٦") << "9D9D9D";
        // This looks like six characters, but the accent is a code unit of its own, which makes
        // seven.
        QTest::newRow("combining mark") << QString::fromUtf8("12345a\u0301") << "9D9D9D";
    }

    void fromHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // fromHex reports no failure; unreadable text just gives 9D9D9D. For that reason no row
        // uses 9D9D9D as a valid input, where success and failure would look alike.
        const QColor c = Color::fromHex(text);
        QCOMPARE(hex(c), expected);
    }

    void storageColours_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("chats") << "chats" << "257DE0" << "338CED";
        QTest::newRow("attachments") << "attachments" << "F47230" << "E76624";
        QTest::newRow("health") << "health" << "00B894" << "00A888";
        QTest::newRow("workspace") << "workspace" << "F2A600" << "D28E05";
        QTest::newRow("history") << "history" << "EE7FAC" << "E24D8B";
        QTest::newRow("other") << "other" << "A3A3A3" << "6B6B6B";
    }

    void storageColours()
    {
        QFETCH(QString, category);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // Independent of the theme.
        QCOMPARE(hex(Palette::make(u"plum", false).accentColor(category)), light);
        QCOMPARE(hex(Palette::make(u"ember", true).accentColor(category)), dark);
    }

    void equality()
    {
        QCOMPARE(Palette::make(u"ember", true), Palette::make(u"ember", true));
        Palette flipped = Palette::make(u"ember", true);
        // With the colours left alone, only the flag differs, so this fails if the comparison ever
        // leaves dark out.
        flipped.dark = false;
        QVERIFY(flipped != Palette::make(u"ember", true));
    }
};

// The moc include below supplies the meta-object code of a Q_OBJECT class defined in a source
// file; without it the program does not link.
OSTREL_TEST_GUILESS_MAIN(TestPalette)
#include "tst_palette.moc"
