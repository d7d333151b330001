/*
 * Checks how a theme's settings and the system's light or dark scheme combine into the palette,
 * dark flag and font family that Themed offers. A fake source stands in for the desktop: the test
 * calls report() on it, SystemAppearance passes changes on, and Themed recomputes. Signal spies
 * count the notifications, so besides the final values the tests fix that repeated reports and
 * equal settings stay silent. Spies are created after the setup whose signals should not be
 * counted.
 */
#include <QSignalSpy>
#include <QTest>

#include "window/Themed.h"
#include "support/FakeColorSchemeSource.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::FakeColorSchemeSource;

namespace {

ThemeSettings settingsWith(const QString& appearance, const QString& theme = QStringLiteral("forest"))
{
    ThemeSettings s;
    s.theme = theme;
    s.appearance = appearance;
    return s;
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void systemAppearanceNotifiesOncePerSwitch()
    {
        // The pointer is kept so that the test can still report through the source after handing
        // it to SystemAppearance.
        auto* source = new FakeColorSchemeSource();
        SystemAppearance system(source);
        // Constructing SystemAppearance starts the source exactly once, and until the first report
        // the scheme counts as unknown.
        QCOMPARE(source->starts, 1);
        QVERIFY(!system.known());

        QSignalSpy spy(&system, &SystemAppearance::colorSchemeChanged);
        source->report(ColorScheme::light);
        // The first light report is a change from unknown and is counted; this repeat is not.
        source->report(ColorScheme::light);
        QCOMPARE(spy.count(), 1);
        QVERIFY(system.known() && !system.dark());
        source->report(ColorScheme::dark);
        source->report(ColorScheme::dark);
        QCOMPARE(spy.count(), 2);
        QVERIFY(system.dark());
    }

    void effectiveScheme_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<int>("system"); // -1 unknown, 0 light, 1 dark
        QTest::addColumn<bool>("surroundingDark");
        QTest::addColumn<bool>("dark");
        // In the first four rows the surrounding scheme is the opposite of the expected one, so a
        // result taken from it by mistake would fail. The first two also set the system against
        // the expected result.
        QTest::newRow("light beats a dark system") << "light" << 1 << true << false;
        QTest::newRow("dark beats a light system") << "dark" << 0 << false << true;
        QTest::newRow("system dark") << "system" << 1 << false << true;
        QTest::newRow("system light") << "system" << 0 << true << false;
        QTest::newRow("system unknown uses the surrounding scheme") << "system" << -1 << true << true;
        QTest::newRow("system unknown, light surroundings") << "system" << -1 << false << false;
    }

    void effectiveScheme()
    {
        QFETCH(QString, appearance);
        QFETCH(int, system);
        QFETCH(bool, surroundingDark);
        QFETCH(bool, dark);

        auto* source = new FakeColorSchemeSource();
        SystemAppearance appearanceSource(source);
        // For -1 nothing is reported, which leaves the system scheme unknown.
        if (system >= 0)
            source->report(system ? ColorScheme::dark : ColorScheme::light);

        // Declared after appearanceSource and therefore destroyed before it, so the pointer set
        // below stays valid for as long as themed exists.
        Themed themed;
        themed.setSystemAppearance(&appearanceSource);
        themed.setSurroundingDark(surroundingDark);
        themed.setSettings(settingsWith(appearance));
        QCOMPARE(themed.dark(), dark);
        QCOMPARE(themed.palette(), Palette::make(u"forest", dark));
    }

    void systemAppearanceIsFollowedAsItChanges()
    {
        auto* source = new FakeColorSchemeSource(ColorScheme::light);
        SystemAppearance system(source);
        Themed themed;
        // Settings go in before the system appearance here and after it in effectiveScheme(); both
        // orders have to work.
        themed.setSettings(settingsWith(QStringLiteral("system"), QStringLiteral("ocean")));
        themed.setSystemAppearance(&system);
        QSignalSpy palette(&themed, &Themed::paletteChanged);
        QSignalSpy dark(&themed, &Themed::darkChanged);

        source->report(ColorScheme::dark);
        QVERIFY(themed.dark());
        QCOMPARE(themed.palette(), Palette::make(u"ocean", true));
        QCOMPARE(palette.count(), 1);
        QCOMPARE(dark.count(), 1);

        // A forced appearance stops following the system.
        themed.setSettings(settingsWith(QStringLiteral("light"), QStringLiteral("ocean")));
        // Going from dark to forced light has already raised both counts from 1 to 2; these two
        // reports must add nothing.
        source->report(ColorScheme::light);
        source->report(ColorScheme::dark);
        QVERIFY(!themed.dark());
        QCOMPARE(palette.count(), 2);
        QCOMPARE(dark.count(), 2);
    }

    void equalSettingsNotifyNobody()
    {
        Themed themed;
        themed.setSettings(settingsWith(QStringLiteral("dark")));
        QSignalSpy settings(&themed, &Themed::settingsChanged);
        QSignalSpy palette(&themed, &Themed::paletteChanged);
        // A separate object with equal values, so the comparison has to be by value.
        themed.setSettings(settingsWith(QStringLiteral("dark")));
        QCOMPARE(settings.count(), 0);
        QCOMPARE(palette.count(), 0);

        // A settings change that leaves the palette as it was does not redraw it.
        ThemeSettings s = settingsWith(QStringLiteral("dark"));
        // wrapCode is true by default, so this is a real change, and one that no colour depends
        // on.
        s.wrapCode = false;
        QSignalSpy wrap(&themed, &Themed::wrapCodeChanged);
        themed.setSettings(s);
        // One settings signal and one for wrapCode, but none for the palette.
        QCOMPARE(settings.count(), 1);
        QCOMPARE(palette.count(), 0);
        QCOMPARE(wrap.count(), 1);
        QVERIFY(!themed.wrapCode());
    }

    void customThemeReachesThePalette()
    {
        ThemeSettings s = settingsWith(QStringLiteral("dark"), QStringLiteral("custom"));
        s.customBase = QStringLiteral("plum");
        // Only bg is overridden, in the second part of the palette, which applies under the dark
        // appearance. Colours not listed, such as rail, come from the customBase theme in its dark
        // form.
        s.customPalette = CustomPalette{{}, {{QStringLiteral("bg"), QStringLiteral("#010203")}}};
        Themed themed;
        themed.setSettings(s);
        QCOMPARE(themed.palette().bg, QColor(1, 2, 3));
        QCOMPARE(themed.palette().rail, Palette::make(u"plum", true).rail);
    }

    void interfaceFont_data()
    {
        QTest::addColumn<QString>("uiFont");
        QTest::addColumn<QString>("family");
        QTest::newRow("system keeps the surrounding font") << "system" << "";
        QTest::newRow("monospaced") << "monospaced" << "monospace";
        QTest::newRow("serif") << "serif" << "serif";
        // An empty family means that no font is imposed, so rounded ends up the same as system.
        QTest::newRow("rounded has no face here") << "rounded" << "";
    }

    void interfaceFont()
    {
        QFETCH(QString, uiFont);
        QFETCH(QString, family);
        ThemeSettings s;
        s.uiFont = uiFont;
        Themed themed;
        themed.setSettings(s);
        QCOMPARE(themed.fontFamily(), family);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
