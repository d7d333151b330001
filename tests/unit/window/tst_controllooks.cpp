/*
 * Checks the colours and opacities that ControlLooks works out for buttons, icons and status dots.
 * Two kinds of test work together: the contrast tests compute ratios in every built-in theme,
 * light and dark, and ask for the smallest change that reaches a limit, while the table tests use
 * one fixed palette and compare each state with a named palette colour. Where a table row says
 * dimmed, it checks only the range, because the exact opacity depends on the theme and is the
 * contrast tests' concern.
 */
#include <QTest>

#include "composer/ComposerLayout.h"
#include "prompt/PromptLayout.h"
#include "settings/Palette.h"
#include "window/ControlLooks.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// A table's opacity for a disabled control: faded, as far as its label still reads.
constexpr double dimmed = -1;

// Palette colours by name, so a table row can say which one it expects.
QColor role(const Palette& p, const QString& name)
{
    // Pointers to members, built once, so the same name can be looked up in whichever palette is
    // passed in.
    static const QHash<QString, QColor Palette::*> roles{
        {QStringLiteral("accent"), &Palette::accent},   {QStringLiteral("accentInk"), &Palette::accentInk},
        {QStringLiteral("ink"), &Palette::ink},         {QStringLiteral("muted"), &Palette::muted},
        {QStringLiteral("faint"), &Palette::faint},     {QStringLiteral("line"), &Palette::line},
        {QStringLiteral("hover"), &Palette::hover},     {QStringLiteral("surface"), &Palette::surface},
        {QStringLiteral("danger"), &Palette::danger},   {QStringLiteral("dangerWash"), &Palette::dangerWash},
    };
    // Transparent is not a palette member, so it is answered before the lookup.
    if (name == u"clear")
        return QColor(Qt::transparent);
    // The name has to be one of the keys above, as a missing key yields a null member pointer,
    // which must not be applied to the palette.
    return p.*roles.value(name);
}

// Rows of every built-in theme in light and in dark.
void everyThemeAndLook()
{
    // Meant to be called from a _data function, as Qt Test accepts columns and rows only there.
    // Five themes in two looks give ten rows for each test that uses it.
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("dark");
    for (const char* theme : {"mono", "forest", "ocean", "ember", "plum"}) {
        QTest::addRow("%s light", theme) << QString::fromLatin1(theme) << false;
        QTest::addRow("%s dark", theme) << QString::fromLatin1(theme) << true;
    }
}

} // namespace

class TestControlLooks : public QObject {
    Q_OBJECT

    // The dark forest palette: its colours differ from one another, so a
    // wrong role shows.
    const Palette m_palette = Palette::make(u"forest", true);

private slots:
    // Small text that falls short of 4.5:1 on its background is moved the
    // least way that reaches it, in every theme and look; text that reads
    // already keeps its colour.
    void legibleText_data() { everyThemeAndLook(); }
    void legibleText()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        const Palette p = Palette::make(theme, dark);
        const QColor header = ControlLooks::legible(p.faint, p.rail, 4.5);
        // The lower limit alone would be met by plain black or white in many themes; the upper one
        // of 4.6 below rules that out.
        QVERIFY2(ControlLooks::contrast(header, p.rail) >= 4.5, qPrintable(header.name()));
        // The least move: it lands just past the line, not on black or white.
        QVERIFY(ControlLooks::contrast(header, p.rail) < 4.6);
        // Ink already reads on the rail, so it has to come back as exactly the same colour.
        QCOMPARE(ControlLooks::legible(p.ink, p.rail, 4.5), p.ink);

        // A selection stands out from the surface and its text still reads.
        const QColor selected = ControlLooks::selection(p);
        // The two limits pull against each other: moving the selection further from the surface
        // can bring it closer to the ink drawn on it, so both are checked on the same colour.
        QVERIFY2(ControlLooks::contrast(selected, p.surface) >= 1.5, qPrintable(selected.name()));
        QVERIFY2(ControlLooks::contrast(p.ink, selected) >= 4.5, qPrintable(selected.name()));
    }

    // A disabled control's label keeps 3:1 against its face on every pane,
    // in every theme and look; the opacity rises from 0.45 only as far as
    // that takes.
    void disabledLabelsRead_data() { everyThemeAndLook(); }
    void disabledLabelsRead()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        const Palette p = Palette::make(theme, dark);
        using S = ControlLooks::ButtonStyle;
        // Brings buttons, icons and composer controls into one shape, so that a single loop can
        // hold them all to the same rule.
        struct Control {
            const char* name;
            QColor label, fill;
            double opacity;
        };
        // The two flags are enabled and pressed, so these are disabled looks at rest; the extra
        // true on the danger button selects its danger colours.
        const TextButtonLook primary = ControlLooks::textButton(p, S::Primary, false, false);
        const TextButtonLook small = ControlLooks::textButton(p, S::Small, false, false);
        const TextButtonLook danger = ControlLooks::textButton(p, S::Small, false, false, true);
        const IconButtonLook icon = ControlLooks::iconButton(p, false, false, false, false, false);
        const IconButtonLook marked = ControlLooks::iconButton(p, false, true, false, false, false);
        // Built as enabled because a chip does not dim itself. Only its colours are used here, and
        // the opacity comes from the prompt layout instead.
        const TextButtonLook chip = ControlLooks::textButton(p, S::Chip, true, false);
        const Control controls[] = {
            {"primary", primary.text, primary.fill, primary.opacity},
            {"small", small.text, small.fill, small.opacity},
            {"small danger", danger.text, danger.fill, danger.opacity},
            {"icon", icon.icon, icon.background, icon.opacity},
            {"marked icon", marked.icon, marked.background, marked.opacity},
            {"plain", p.ink, p.surface, ControlLooks::disabledOpacityFor(p, p.ink, p.surface)},
            {"send", p.accentInk, p.accent, sendOpacity(p, false)},
            {"prompt note", chip.text, chip.fill, promptlayout::noteButtonOpacity(p, true, true)},
        };
        for (const Control& c : controls) {
            // 0.45 is the floor for every disabled control: the opacity may rise from there
            // towards 1 but never go below it.
            QVERIFY2(c.opacity >= ControlLooks::disabledOpacity && c.opacity <= 1, c.name);
            // Set once any pane would fall under 3:1 at slightly less opacity, which proves that
            // the chosen value is no higher than needed.
            bool shortSomewhere = false;
            // A faded control lets the pane behind it through, so the same opacity gives a
            // different contrast on each pane, and one value has to serve them all.
            for (const QColor& pane : {p.bg, p.rail, p.panel, p.surface}) {
                // What reaches 3:1 at full strength reaches it faded.
                if (ControlLooks::fadedContrast(c.label, c.fill, pane, 1) < 3)
                    continue;
                QVERIFY2(ControlLooks::fadedContrast(c.label, c.fill, pane, c.opacity) >= 3,
                         qPrintable(QStringLiteral("%1 on %2 at %3").arg(QLatin1String(c.name), pane.name()).arg(c.opacity)));
                // For an opacity of 0.60, say, at least one pane has to drop below 3:1 at 0.59. A
                // control left at the 0.45 floor needs no such proof, so the check after the loop
                // skips it.
                shortSomewhere = shortSomewhere || ControlLooks::fadedContrast(c.label, c.fill, pane, c.opacity - 0.01) < 3;
            }
            // No more than it takes: a hundredth less falls short somewhere.
            if (c.opacity > ControlLooks::disabledOpacity)
                QVERIFY2(shortSomewhere, c.name);
        }
        // A menu entry on its menu's colour.
        const double entry = ControlLooks::disabledOpacityOn(p.ink, p.panel);
        // The menu's colour is both the fill and the pane here, so only the label changes as it
        // fades.
        QVERIFY(ControlLooks::fadedContrast(p.ink, p.panel, p.panel, entry) >= 3);
        // Either the floor was enough, or a hundredth less would fall short, the same test of the
        // least rise as in the loop above.
        QVERIFY(entry == ControlLooks::disabledOpacity || ControlLooks::fadedContrast(p.ink, p.panel, p.panel, entry - 0.01) < 3);
    }

    void contrastRatios()
    {
        // The ratio is (1 + 0.05) / (0 + 0.05) = 21, the highest there is. Multiplying by 100 and
        // rounding compares two decimals without depending on the last bits of a double.
        QCOMPARE(qRound(ControlLooks::contrast(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(ControlLooks::contrast(QColor(0x777777), QColor(0x777777)), 1.0);
        // The rail header's colour as the theme gives it reads at about 2.3:1.
        const Palette mono = Palette::make(u"mono", false);
        // So in this theme the header really has to be moved to reach 4.5:1, and the legibility
        // test is not passing merely because the colour read well already.
        QVERIFY(ControlLooks::contrast(mono.faint, mono.rail) < 2.5);
        // Black text at half strength over white reads as mid grey does, about 4:1.
        QCOMPARE(qRound(ControlLooks::fadedContrast(Qt::black, Qt::transparent, Qt::white, 0.5) * 100), 398);
        // Nothing reaches 22:1: the best there is comes back.
        QCOMPARE(ControlLooks::legible(QColor(0x808080), Qt::white, 22), QColor(Qt::black));
    }

    void textButtons_data()
    {
        QTest::addColumn<ControlLooks::ButtonStyle>("style");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("border");
        QTest::addColumn<double>("opacity");

        using S = ControlLooks::ButtonStyle;
        // After the style come enabled, pressed and danger, then the expected text, fill, border
        // and opacity. Pressing a Primary or Small button fades it to 0.75 and leaves its colours
        // alone.
        QTest::newRow("primary") << S::Primary << true << false << false << "accentInk" << "accent" << "clear" << 1.0;
        QTest::newRow("primary pressed") << S::Primary << true << true << false << "accentInk" << "accent" << "clear" << 0.75;
        QTest::newRow("primary disabled") << S::Primary << false << false << false << "accentInk" << "accent" << "clear" << dimmed;
        // Disabled wins over pressed: the button is dimmed as any disabled one, not set to 0.75.
        QTest::newRow("primary disabled and pressed") << S::Primary << false << true << false << "accentInk" << "accent" << "clear" << dimmed;
        QTest::newRow("small") << S::Small << true << false << false << "ink" << "surface" << "line" << 1.0;
        QTest::newRow("small pressed") << S::Small << true << true << false << "ink" << "surface" << "line" << 0.75;
        QTest::newRow("small disabled and pressed") << S::Small << false << true << false << "ink" << "surface" << "line" << dimmed;
        QTest::newRow("small danger") << S::Small << true << false << true << "danger" << "dangerWash" << "danger" << 1.0;
        QTest::newRow("chip") << S::Chip << true << false << false << "ink" << "surface" << "line" << 1.0;
        // A chip shows a press through its fill, so its opacity stays at 1, and it stays there
        // when disabled too.
        QTest::newRow("chip pressed") << S::Chip << true << true << false << "ink" << "hover" << "line" << 1.0;
        QTest::newRow("chip disabled is not dimmed") << S::Chip << false << false << false << "ink" << "surface" << "line" << 1.0;
        QTest::newRow("chip ignores danger") << S::Chip << true << false << true << "ink" << "surface" << "line" << 1.0;
        QTest::newRow("pressed style at rest") << S::Pressed << true << false << false << "" << "clear" << "clear" << 1.0;
        QTest::newRow("pressed style held") << S::Pressed << true << true << false << "" << "hover" << "clear" << 1.0;
        // This style looks at pressed but not at enabled: a disabled button that is held still
        // gets the hover fill at full opacity.
        QTest::newRow("pressed style disabled") << S::Pressed << false << true << false << "" << "hover" << "clear" << 1.0;
    }

    void textButtons()
    {
        QFETCH(ControlLooks::ButtonStyle, style);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(bool, danger);
        QFETCH(QString, text);
        QFETCH(QString, fill);
        QFETCH(QString, border);
        QFETCH(double, opacity);

        const TextButtonLook look = ControlLooks::textButton(m_palette, style, enabled, pressed, danger);
        // An empty name expects an invalid QColor, one that sets no colour at all. It can't go
        // through role(), whose map has no such key.
        QCOMPARE(look.text, text.isEmpty() ? QColor() : role(m_palette, text));
        QCOMPARE(look.fill, role(m_palette, fill));
        QCOMPARE(look.border, role(m_palette, border));
        if (opacity == dimmed) {
            // How far is the disabled-contrast table's business below.
            QVERIFY(look.opacity >= ControlLooks::disabledOpacity && look.opacity <= 1);
            // textButtonOpacity() gets no palette, so it can answer only the floor of 0.45. The
            // look knows its colours and may lie above that.
            QCOMPARE(ControlLooks::textButtonOpacity(style, enabled, pressed), ControlLooks::disabledOpacity);
        } else {
            QCOMPARE(look.opacity, opacity);
            // Outside the dimmed case the palette plays no part, so both ways of asking must give
            // the same number.
            QCOMPARE(ControlLooks::textButtonOpacity(style, enabled, pressed), opacity);
        }
    }

    void iconButtons_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<double>("opacity");

        QTest::newRow("at rest") << false << false << true << false << false << "muted" << false << 1.0;
        QTest::newRow("hovered") << false << false << true << true << false << "ink" << true << 1.0;
        QTest::newRow("pressed") << false << false << true << false << true << "ink" << true << 1.0;
        QTest::newRow("active without hover") << true << false << true << false << false << "ink" << true << 1.0;
        // A mark changes the icon's colour but does not highlight the button; that takes hover,
        // press or active.
        QTest::newRow("marked at rest") << false << true << true << false << false << "accent" << false << 1.0;
        QTest::newRow("marked and hovered") << false << true << true << true << false << "accent" << true << 1.0;
        QTest::newRow("marked and active") << true << true << true << false << false << "accent" << true << 1.0;
        // Disabling overrides active, hover and press: the icon goes back to muted and the
        // highlight is gone.
        QTest::newRow("disabled active") << true << false << false << false << false << "muted" << false << dimmed;
        QTest::newRow("disabled hovered and pressed") << false << false << false << true << true << "muted" << false << dimmed;
        // A mark is the exception, as its accent colour stays on a disabled button while the
        // highlight still goes.
        QTest::newRow("disabled marked") << true << true << false << true << false << "accent" << false << dimmed;
    }

    void iconButtons()
    {
        QFETCH(bool, active);
        QFETCH(bool, marked);
        QFETCH(bool, enabled);
        QFETCH(bool, hovering);
        QFETCH(bool, pressed);
        QFETCH(QString, icon);
        QFETCH(bool, highlighted);
        QFETCH(double, opacity);

        const IconButtonLook look = ControlLooks::iconButton(m_palette, active, marked, enabled, hovering, pressed);
        QCOMPARE(look.icon, role(m_palette, icon));
        QCOMPARE(look.highlighted, highlighted);
        // The background must follow the flag, hover colour when highlighted and transparent
        // otherwise, so callers may rely on either one.
        QCOMPARE(look.background, highlighted ? m_palette.hover : QColor(Qt::transparent));
        if (opacity == dimmed)
            QVERIFY(look.opacity >= ControlLooks::disabledOpacity && look.opacity <= 1);
        else
            QCOMPARE(look.opacity, opacity);
    }

    void roundButton()
    {
        // Both parts move one step together: muted icon with a line ring for false, ink icon with
        // a faint ring for true.
        QCOMPARE(ControlLooks::roundButtonIcon(m_palette, false), m_palette.muted);
        QCOMPARE(ControlLooks::roundButtonIcon(m_palette, true), m_palette.ink);
        QCOMPARE(ControlLooks::roundButtonRing(m_palette, false), m_palette.line);
        QCOMPARE(ControlLooks::roundButtonRing(m_palette, true), m_palette.faint);
    }

    void dotStates_data()
    {
        QTest::addColumn<AgentState>("state");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<ControlLooks::DotState>("dot");
        QTest::addColumn<QString>("label");

        using D = ControlLooks::DotState;
        QTest::newRow("idle") << AgentState::idle << false << D::Idle << "Idle";
        // Unread replies change the dot only for an idle agent. Working, asking and error keep
        // their own dot with the flag set, so a more urgent state is not hidden by a new reply.
        QTest::newRow("idle with unread replies") << AgentState::idle << true << D::Unread << "New reply";
        QTest::newRow("working") << AgentState::working << false << D::Working << "Working";
        QTest::newRow("working outranks unread") << AgentState::working << true << D::Working << "Working";
        QTest::newRow("asking") << AgentState::asking << true << D::Asking << "Waiting for decision";
        QTest::newRow("waiting") << AgentState::waiting << false << D::Waiting << "Message waiting to be picked up";
        QTest::newRow("error") << AgentState::error << true << D::Error << "Last reply failed";
    }

    void dotStates()
    {
        QFETCH(AgentState, state);
        QFETCH(bool, unread);
        QFETCH(ControlLooks::DotState, dot);
        QFETCH(QString, label);

        QCOMPARE(ControlLooks::dotState(state, unread), dot);
        // The label depends on the dot and not on the agent state. A failed comparison above
        // returns from the test at once, so here the expected dot equals the computed one.
        QCOMPARE(ControlLooks::dotLabel(dot), label);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestControlLooks)
#include "tst_controllooks.moc"
