/*
 * Checks how a pane's look is worked out from settings, first the layers behind it and then its
 * font. layers() builds ServerSettings for one pane, passes them to PaneLayers::make() with the
 * palette and two flags, and compares the result field by field. fontSizes() sets two scales on a
 * PaneFont and compares the computed size with the QFont it hands out. Both read their rows from
 * matching _data() functions, and the pane tests share one light palette that is never changed.
 */
#include <QGuiApplication>
#include <QTest>

#include "window/PaneFont.h"
#include "window/PaneLayers.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestPaneStyle : public QObject {
    Q_OBJECT

    const Palette m_palette = Palette::make(u"ocean", false);

private slots:
    void layers_data()
    {
        QTest::addColumn<int>("pane"); // BackgroundPane
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("tint"); // empty: none
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("blur");
        QTest::addColumn<bool>("glass");
        QTest::addColumn<bool>("pictureShown");
        QTest::addColumn<bool>("reduceTransparency");
        // Expected:
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QColor>("tintColor");
        QTest::addColumn<double>("tintOpacity");
        QTest::addColumn<double>("blurRadius");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<bool>("glassShown");

        const int agents = int(BackgroundPane::agents);
        const int chat = int(BackgroundPane::chat);
        const int workspace = int(BackgroundPane::workspace);
        // An invalid colour that only fills the column in the plain row, where layers() returns
        // before comparing it.
        const QColor none;
        // With neither a picture nor a tint there is nothing to blend, so opacity 10, blur 40 and
        // glass are all ignored.
        QTest::newRow("chat without picture or tint is plain, whatever its effects")
            << chat << false << "" << 10 << 40 << true << false << false << true << none << 1.0 << 0.0 << 1.0 << false;
        QTest::newRow("tint on the Workspace without a picture")
            << workspace << false << "#336699" << 82 << 12 << false << false << false << false << QColor(0x33, 0x66, 0x99)
            << 0.82 << 12.0 << 1.0 << false;
        // Glass adds 14 to the blur, 12 + 14 = 26, and raises the saturation from 1 to 1.5.
        QTest::newRow("tint with glass") << workspace << false << "#336699" << 82 << 12 << true << false << false << false
                                         << QColor(0x33, 0x66, 0x99) << 0.82 << 26.0 << 1.5 << true;
        // Reduce transparency turns off only the glass flag; the blur of 26 and the saturation of
        // 1.5 stay. The row also has a background set but no picture shown, and is still not
        // plain: the setting decides that, not pictureShown. Without a tint of its own the pane
        // takes its palette colour, rail for agents.
        QTest::newRow("picture with reduce transparency: no glass, pane colour tint")
            << agents << true << "" << 82 << 12 << true << false << true << false << m_palette.rail << 0.82 << 26.0
            << 1.5 << false;
        // The 14 points from glass apply even when the pane's own blur is 0.
        QTest::newRow("glass with blur 0") << chat << true << "" << 82 << 0 << true << true << false << false
                                           << m_palette.panel << 0.82 << 14.0 << 1.5 << true;
        QTest::newRow("opacity 0") << chat << true << "" << 0 << 12 << false << true << false << false << m_palette.panel
                                   << 0.0 << 12.0 << 1.0 << false;
        QTest::newRow("opacity 100") << chat << true << "" << 100 << 12 << false << true << false << false
                                     << m_palette.panel << 1.0 << 12.0 << 1.0 << false;
        // Colour names are not accepted as tints, even ones QColor knows such as teal; the pane
        // still counts as tinted and gets a fixed grey.
        QTest::newRow("unreadable tint is grey") << chat << false << "teal" << 50 << 12 << false << false << false
                                                 << false << QColor(0x9D, 0x9D, 0x9D) << 0.5 << 12.0 << 1.0 << false;
    }

    void layers()
    {
        QFETCH(int, pane);
        QFETCH(bool, background);
        QFETCH(QString, tint);
        QFETCH(int, opacity);
        QFETCH(int, blur);
        QFETCH(bool, glass);
        QFETCH(bool, pictureShown);
        QFETCH(bool, reduceTransparency);
        QFETCH(bool, plain);
        QFETCH(QColor, tintColor);
        QFETCH(double, tintOpacity);
        QFETCH(double, blurRadius);
        QFETCH(double, saturation);
        QFETCH(bool, glassShown);

        ServerSettings settings;
        // Without a background the field keeps its default, which is what lets a row come out
        // plain.
        if (background)
            settings.background = QStringLiteral("dunes.jpg");
        PaneEffects effects;
        effects.opacity = opacity;
        effects.blur = blur;
        effects.glass = glass;
        if (!tint.isEmpty())
            effects.tint = tint;
        // Only the pane asked about carries the effects.
        const auto which = BackgroundPane(pane);
        (which == BackgroundPane::agents ? settings.panes.agents
         : which == BackgroundPane::chat ? settings.panes.chat
                                         : settings.panes.workspace) = effects;

        const PaneLayers layers = PaneLayers::make(settings, which, m_palette, pictureShown, reduceTransparency);
        QCOMPARE(layers.plain, plain);
        // Compared before the early return, since the pane colour has to be right for a plain pane
        // too.
        QCOMPARE(layers.paneColor, PaneLayers::paneColorOf(m_palette, which));
        // The remaining fields are not checked for a plain pane, so the values in its row past
        // this column do not matter.
        if (plain)
            return;
        QCOMPARE(layers.base, m_palette.bg);
        QCOMPARE(layers.picture, pictureShown);
        QCOMPARE(layers.tint, tintColor);
        QCOMPARE(layers.tintOpacity, tintOpacity);
        QCOMPARE(layers.blur, blurRadius);
        QCOMPARE(layers.saturation, saturation);
        QCOMPARE(layers.glass, glassShown);
    }

    void paneColours()
    {
        QCOMPARE(PaneLayers::paneColorOf(m_palette, BackgroundPane::agents), m_palette.rail);
        QCOMPARE(PaneLayers::paneColorOf(m_palette, BackgroundPane::chat), m_palette.panel);
        QCOMPARE(PaneLayers::paneColorOf(m_palette, BackgroundPane::workspace), m_palette.bg);
    }

    void fontSizes_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dynamicScale");
        QTest::addColumn<PaneFont::Style>("style");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("semibold");

        // Read when the table is built, so the expected sizes follow the preferred ones instead of
        // fixed numbers.
        const double body = PaneFont::preferredPointSize(PaneFont::Style::Body);
        const double headline = PaneFont::preferredPointSize(PaneFont::Style::Headline);
        // A scale of exactly 1 switches off the dynamic scale as well: 1.3 has no effect here.
        QTest::newRow("scale 1 is the style's own size") << 1.0 << 1.3 << PaneFont::Style::Body << body << false;
        QTest::newRow("scale 1.2") << 1.2 << 1.0 << PaneFont::Style::Body << body * 1.2 << false;
        // Away from 1 the two scales multiply: 1.2 * 1.25 = 1.5.
        QTest::newRow("scale and desktop scale") << 1.2 << 1.25 << PaneFont::Style::Body << body * 1.5 << false;
        QTest::newRow("headline at scale 1 is semibold") << 1.0 << 1.0 << PaneFont::Style::Headline << headline << true;
        QTest::newRow("headline at 0.8 is semibold") << 0.8 << 1.0 << PaneFont::Style::Headline << headline * 0.8 << true;
        // NaN must not reach the size, where it would spread through the multiplication.
        QTest::newRow("not a number falls back to the style's size")
            << qQNaN() << 1.0 << PaneFont::Style::Body << body << false;
    }

    void fontSizes()
    {
        QFETCH(double, scale);
        QFETCH(double, dynamicScale);
        QFETCH(PaneFont::Style, style);
        QFETCH(double, size);
        QFETCH(bool, semibold);

        PaneFont font;
        font.setScale(scale);
        font.setDynamicScale(dynamicScale);
        QCOMPARE(font.size(style), size);
        const QFont f = font.font(style);
        // size() keeps its fraction while the QFont gets whole pixels, rounded to nearest.
        // pixelSize() would return -1 if the font had been given a point size instead.
        QCOMPARE(f.pixelSize(), int(std::lround(size)));
        QCOMPARE(f.weight() == QFont::DemiBold, semibold);
    }
};

// Fonts need a QGuiApplication, so this test does not use the GUILESS macro as its neighbours do.
OSTREL_TEST_MAIN(TestPaneStyle)
#include "tst_panestyle.moc"
