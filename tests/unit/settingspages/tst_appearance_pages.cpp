// The rules of the Appearance and Usage pages: colour texts, the text size
// steps and buttons, which sections may be used, the footers, the theme
// cards, the custom theme's draft, a pane's values and texts, and the Cursor
// usage switch.

#include <QTest>

#include "settings/HexColor.h"
#include "settingspages/AppearancePageModel.h"
#include "settingspages/CustomThemeModel.h"
#include "settingspages/PaneEffectsModel.h"
#include "settingspages/UsagePageModel.h"
#include "support/TestMain.h"

using namespace ostrel;
using Step = AppearancePageModel::SizeStep;
using SavingKind = SettingsSaving::Kind;
using MaybeBool = std::optional<bool>;
using MaybeText = std::optional<QString>;

// Test tables store their cells by meta-type, so both enums are declared to the meta-type system,
// at global scope as the macro requires.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(SavingKind)

class TestAppearancePages : public QObject {
    Q_OBJECT

private slots:
    void hexText_data()
    {
        QTest::addColumn<float>("red");
        QTest::addColumn<float>("green");
        QTest::addColumn<float>("blue");
        QTest::addColumn<QString>("text");
        // Each channel is scaled by 255 and rounded: 0.5 gives 127.5, which becomes 128 or 80 in
        // hex. 1.2 and -0.1 are held to ff and 00, so a channel never needs more than two digits.
        QTest::newRow("half rounds up, beyond one clamps, below zero clamps")
            << 0.5f << 1.2f << -0.1f << "#80ff00";
        QTest::newRow("one and a half") << 1.0f << 0.5f << 0.0f << "#ff8000";
        // 0.498 times 255 is 126.99, which rounds to 127 or 7f, the neighbour of the 80 that 0.5
        // gives.
        QTest::newRow("just under a half step rounds down") << 0.498f << 0.0f << 1.0f << "#7f00ff";
        // Converting a NaN to an integer is undefined in C++ and a plain range check can let it
        // through, so it has a rule of its own. The green beside it, 0.2 times 255, is 51 or 33 in
        // hex.
        QTest::newRow("not a number counts as zero") << std::numeric_limits<float>::quiet_NaN() << 0.2f << 0.0f
                                                      << "#003300";
    }
    void hexText()
    {
        QFETCH(float, red);
        QFETCH(float, green);
        QFETCH(float, blue);
        QFETCH(QString, text);
        QCOMPARE(hexColorText(red, green, blue), text);
        // What is written reads back as the same colour.
        QCOMPARE(hexColorText(Color::fromHex(text)), text);
    }

    void sizeSteps_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<Step>("step");
        QTest::addColumn<qint64>("result");
        // The cast is needed in each row: a bare 90 is an int, which does not match a qint64
        // column.
        QTest::newRow("90 down") << qint64(90) << Step::Decrease << qint64(80);
        QTest::newRow("80 down stays") << qint64(80) << Step::Decrease << qint64(80);
        QTest::newRow("150 up") << qint64(150) << Step::Increase << qint64(160);
        // A step adds or takes 10 and only then holds the result to 80 to 160. 85 down gives 75
        // and is raised to 80, while 85 up gives 95 and is not drawn to a multiple of ten.
        QTest::newRow("off the grid down") << qint64(85) << Step::Decrease << qint64(80);
        QTest::newRow("off the grid up") << qint64(85) << Step::Increase << qint64(95);
        // These two rows fix the order of the work. 75 up is 85, but holding it to the range first
        // would give 80 and then 90; 170 down is 160, where the other order would give 150.
        QTest::newRow("below the range up") << qint64(75) << Step::Increase << qint64(85);
        QTest::newRow("above the range down") << qint64(170) << Step::Decrease << qint64(160);
        QTest::newRow("reset") << qint64(130) << Step::Reset << qint64(100);
    }
    void sizeSteps()
    {
        QFETCH(qint64, value);
        QFETCH(Step, step);
        QFETCH(qint64, result);
        QCOMPARE(AppearancePageModel::steppedSize(value, step), result);
    }

    void sizeRow_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("reset");
        QTest::newRow("smallest") << qint64(80) << "80%" << false << true << true;
        // A value outside the range is shown as it is, not as the nearest limit. The button
        // leading further out is off and the one leading back stays on; reset is off at exactly
        // 100 only.
        QTest::newRow("below the range") << qint64(75) << "75%" << false << true << true;
        QTest::newRow("normal") << qint64(100) << "100%" << true << true << false;
        QTest::newRow("largest") << qint64(160) << "160%" << true << false << true;
        QTest::newRow("above the range") << qint64(170) << "170%" << true << false << true;
        QTest::newRow("just inside") << qint64(81) << "81%" << true << true << true;
    }
    void sizeRow()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QFETCH(bool, down);
        QFETCH(bool, up);
        QFETCH(bool, reset);
        // The name passed in keeps its capital at the start of the title but loses it inside the
        // three button names.
        const FontSizeRow row = AppearancePageModel::sizeRow(QStringLiteral("Agent list"), value);
        QCOMPARE(row.title, QStringLiteral("Agent list font size"));
        QCOMPARE(row.value, text);
        QCOMPARE(row.canDecrease, down);
        QCOMPARE(row.canIncrease, up);
        QCOMPARE(row.canReset, reset);
        QCOMPARE(row.decreaseName, QStringLiteral("Decrease agent list font size"));
        QCOMPARE(row.increaseName, QStringLiteral("Increase agent list font size"));
        QCOMPARE(row.resetName, QStringLiteral("Reset agent list font size"));
    }

    void enablingRules_data()
    {
        QTest::addColumn<SavingKind>("saving");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<bool>("sections");
        QTest::addColumn<bool>("panes");
        QTest::addColumn<bool>("usage");
        QTest::newRow("idle with a Workspace") << SavingKind::idle << true << true << true << true;
        QTest::newRow("before the server's state") << SavingKind::idle << false << false << false << false;
        // A pending save locks the sections and the Usage page but not the panes, which depend on
        // the Workspace alone. Checking a save and failing to check it count as pending too.
        QTest::newRow("saving") << SavingKind::saving << true << false << true << false;
        QTest::newRow("checking") << SavingKind::checking << true << false << true << false;
        QTest::newRow("could not check") << SavingKind::couldNotCheck << true << false << true << false;
        QTest::newRow("saving, no state") << SavingKind::saving << false << false << false << false;
    }
    void enablingRules()
    {
        QFETCH(SavingKind, saving);
        QFETCH(bool, workspace);
        QFETCH(bool, sections);
        QFETCH(bool, panes);
        QFETCH(bool, usage);
        // The field being saved is the theme in every row, so the rows also show that saving one
        // field locks controls that have nothing to do with it, even on the other page.
        const SettingsSaving state{saving, SettingsField::of(SettingsField::Kind::theme)};
        const auto texts = AppearancePageModel::describe(ServerSettings{}, state, workspace, false);
        QCOMPARE(texts.sectionsEnabled, sections);
        QCOMPARE(texts.panesEnabled, panes);
        // The usage value has to be present here: without one the switch is disabled anyway, and
        // the row would say nothing about saving.
        QCOMPARE(UsagePageModel::describe(true, state, workspace, std::nullopt).enabled, usage);
    }

    void appearanceFooters_data()
    {
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<MaybeBool>("showRunsOn");
        QTest::addColumn<MaybeText>("background");
        QTest::addColumn<bool>("toggleOn");
        QTest::addColumn<bool>("toggleEnabled");
        QTest::addColumn<bool>("agentFooter");
        QTest::addColumn<bool>("panesFooter");
        // A missing value marks a server that does not know the setting. The toggle then shows on
        // but can't be used, and the footer tells why.
        QTest::newRow("older server, state arrived")
            << true << MaybeBool() << MaybeText() << true << false << true << true;
        // Before the state arrives a missing value proves nothing about the server's age, so the
        // advice to update is held back. The panes footer does not wait: it depends only on there
        // being no background.
        QTest::newRow("older server, before the state")
            << false << MaybeBool() << MaybeText() << true << false << false << true;
        QTest::newRow("newer server, off, with a picture")
            << true << MaybeBool(false) << MaybeText("b.png") << false << true << false << false;
    }
    void appearanceFooters()
    {
        QFETCH(bool, workspace);
        QFETCH(MaybeBool, showRunsOn);
        QFETCH(MaybeText, background);
        QFETCH(bool, toggleOn);
        QFETCH(bool, toggleEnabled);
        QFETCH(bool, agentFooter);
        QFETCH(bool, panesFooter);
        ServerSettings settings;
        settings.showRunsOn = showRunsOn;
        settings.background = background;
        // A default SettingsSaving counts as idle, so a disabled toggle in this test is never due
        // to a save.
        const auto texts = AppearancePageModel::describe(settings, SettingsSaving{}, workspace, false);
        QCOMPARE(texts.showRunsOn, toggleOn);
        QCOMPARE(texts.showRunsOnEnabled, toggleEnabled);
        // An empty text stands for no footer.
        QCOMPARE(texts.agentListFooter,
                 agentFooter ? QStringLiteral("Update Ostrel’s server to change this.") : QString());
        QCOMPARE(texts.panesFooter,
                 panesFooter ? QStringLiteral("Without a background image, a pane changes only once you pick its own "
                                              "tint.")
                             : QString());
    }

    void themeCards()
    {
        ServerSettings settings;
        settings.theme = ThemeName::ocean;
        settings.appearance = Appearance::dark;
        settings.uiFont = UIFontChoice::serif;
        // The last argument, not the saved appearance, decides how the previews are drawn: the
        // settings say dark, yet these cards are light.
        const auto light = AppearancePageModel::describe(settings, SettingsSaving{}, true, false);
        QCOMPARE(light.appearanceIndex, 2);
        QCOMPARE(light.uiFontIndex, 2);
        QCOMPARE(light.customShown, false);
        QStringList titles;
        for (const ThemeCard& card : light.cards) {
            titles.append(card.title);
            // Checked on each card, so a second selected card fails as surely as a missing one.
            QCOMPARE(card.selected, card.theme == ThemeName::ocean);
        }
        // The order matters beyond the titles: the checks below reach the cards by position, 0 for
        // Monotone, 2 for Ocean and 5 for Custom.
        QCOMPARE(titles, (QStringList{"Monotone", "Forest", "Ocean", "Ember", "Plum", "Custom"}));
        // A custom theme on mono without colours draws as Monotone.
        QCOMPARE(light.cards.at(5).preview, light.cards.at(0).preview);
        QCOMPARE(light.cards.at(2).preview, Palette::make(u"ocean", false));

        const auto dark = AppearancePageModel::describe(settings, SettingsSaving{}, true, true);
        QCOMPARE(dark.cards.at(2).preview, Palette::make(u"ocean", true));

        // The Custom card follows the saved base and the server's palette.
        settings.theme = ThemeName::custom;
        settings.customTheme.base = ThemeName::ember;
        // The braces fill the two maps by position. The first is the light one, as the light
        // preview below takes its accent from it.
        settings.customPalette = CustomPalette{{{QStringLiteral("accent"), QStringLiteral("#123456")}}, {}};
        const auto custom = AppearancePageModel::describe(settings, SettingsSaving{}, true, false);
        QCOMPARE(custom.customShown, true);
        QVERIFY(custom.cards.at(5).selected);
        QCOMPARE(custom.cards.at(5).preview.accent, QColor("#123456"));
        // The palette has no bg, so this colour shows the base coming through where nothing
        // overrides it.
        QCOMPARE(custom.cards.at(5).preview.bg, Palette::make(u"ember", false).bg);
    }

    void customThemeDraft()
    {
        CustomThemeModel editor;
        // The editor works without a store: its draft then starts on mono with no colours of its
        // own.
        editor.setStore(nullptr);
        QCOMPARE(editor.canSave(), false);
        QCOMPARE(editor.baseIndex(), 0);
        // The fallbacks are the base's light colours, and follow the base.
        QCOMPARE(editor.accentColor(), Palette::make(u"mono", false).accent);
        // Positions follow the order of the theme cards, so 3 is ember.
        editor.chooseBase(3);
        QCOMPARE(editor.baseIndex(), 3);
        QVERIFY(editor.canSave());
        QCOMPARE(editor.accentColor(), Palette::make(u"ember", false).accent);
        QCOMPARE(editor.tintColor(), Palette::make(u"ember", false).bg);
        // Going back to the first base turns saving off again. canSave therefore compares the
        // draft with its starting point and does not just remember that something was touched.
        editor.chooseBase(0);
        QCOMPARE(editor.canSave(), false);

        editor.pickAccent(QColor::fromRgbF(1.0f, 0.5f, 0.0f));
        // The draft keeps a colour as text, in the lower-case form with # that hexColorText
        // writes.
        QCOMPARE(editor.draft().accent, MaybeText("#ff8000"));
        QVERIFY(editor.accentSet());
        QVERIFY(editor.canSave());
        // This removes the accent from the draft instead of storing the base's colour as text.
        // Stored text would leave accentSet true and the draft different from the saved theme.
        editor.useBaseAccent();
        QCOMPARE(editor.accentSet(), false);
        QCOMPARE(editor.canSave(), false);

        // Saved texts are shown as they read; bad ones as grey.
        QCOMPARE(CustomThemeModel::tintOf(CustomTheme{ThemeName::mono, std::nullopt, QStringLiteral("abc")}),
                 QColor(0x9D, 0x9D, 0x9D));
        // A base the picker does not offer falls back to mono.
        QCOMPARE(CustomThemeModel::accentOf(CustomTheme{ThemeName::custom, std::nullopt, std::nullopt}),
                 Palette::make(u"mono", false).accent);
    }

    void paneTexts_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<PaneEffects>("effects");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("opacity");
        QTest::addColumn<QString>("blur");
        QTest::addColumn<QColor>("well");
        QTest::addColumn<bool>("canReset");
        // A pane without a tint shows a colour of this palette, and each pane has its own: rail
        // for the agent list, panel for the chat and bg for the Workspace.
        const Palette palette = Palette::make(u"forest", false);
        // The defaults are 82 for opacity, 12 for blur, no glass and no tint. Only this row can't
        // be reset.
        QTest::newRow("defaults") << 0 << PaneEffects{} << "Agent list" << "82%" << "12 px" << palette.rail << false;
        QTest::newRow("lowest") << 1 << PaneEffects{0, 0, false, std::nullopt} << "Chat" << "0%" << "0 px"
                                << palette.panel << true;
        QTest::newRow("highest, tinted") << 2 << PaneEffects{100, 32, false, QStringLiteral("#ff8000")} << "Workspace"
                                         << "100%" << "32 px" << QColor("#ff8000") << true;
        // Both numbers equal the defaults, so the third field alone is enough to make a reset
        // possible.
        QTest::newRow("glass only") << 2 << PaneEffects{82, 12, true, std::nullopt} << "Workspace" << "82%" << "12 px"
                                    << palette.bg << true;
        // A tint that can't be read is still a tint: the well turns grey instead of falling back
        // to the rail colour, and the pane can be reset.
        QTest::newRow("a bad tint is grey") << 0 << PaneEffects{82, 12, false, QStringLiteral("abc")} << "Agent list"
                                            << "82%" << "12 px" << QColor(0x9D, 0x9D, 0x9D) << true;
    }
    void paneTexts()
    {
        QFETCH(int, pane);
        QFETCH(PaneEffects, effects);
        QFETCH(QString, title);
        QFETCH(QString, opacity);
        QFETCH(QString, blur);
        QFETCH(QColor, well);
        QFETCH(bool, canReset);
        // The table holds the pane as a plain number, so the enum's order is part of what is
        // tested: 0, 1 and 2 must stay agent list, chat and Workspace.
        const auto texts = PaneEffectsModel::describe(BackgroundPane(pane), effects, Palette::make(u"forest", false));
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.opacityText, opacity);
        QCOMPARE(texts.blurText, blur);
        QCOMPARE(texts.well, well);
        QCOMPARE(texts.tintSet, effects.tint.has_value());
        QCOMPARE(texts.canReset, canReset);
    }

    void sliderPositionsAreWhole()
    {
        // Halves go away from zero, 19.5 to 20 and -0.5 to -1. Cutting off the fraction would give
        // 19 and 0 and let the stored value lag behind the slider.
        QCOMPARE(PaneEffectsModel::wholeValue(19.5), qint64(20));
        QCOMPARE(PaneEffectsModel::wholeValue(19.49), qint64(19));
        QCOMPARE(PaneEffectsModel::wholeValue(-0.5), qint64(-1));
        // As with the colour channels, NaN has no defined conversion to an integer and is made 0
        // on purpose.
        QCOMPARE(PaneEffectsModel::wholeValue(std::numeric_limits<double>::quiet_NaN()), qint64(0));
    }

    void usageFooter_data()
    {
        QTest::addColumn<MaybeBool>("cursorUsage");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<MaybeText>("version");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("footerStart");
        const QString explanation = QStringLiteral("With this on, Ostrel opens `cursor-agent`");
        // The version is known here, but without the server's state it does not yet mean an older
        // server, so the ordinary explanation stays.
        QTest::newRow("before the state") << MaybeBool() << false << MaybeText("1.2") << false << explanation;
        // A missing value together with a Workspace means that the server offers no choice. The
        // switch shows off, unlike the Appearance page's toggle, which shows on when its value is
        // missing.
        QTest::newRow("older server with a version")
            << MaybeBool() << true << MaybeText("1.2") << false
            << "Ostrel v1.2 always reads Cursor’s usage. Update Ostrel on that computer to choose.";
        // Without a version the text names the server by its connection, so no empty version
        // number appears in it.
        QTest::newRow("older server, version unknown")
            << MaybeBool() << true << MaybeText() << false << "The Ostrel this app is connected to always reads";
        QTest::newRow("on") << MaybeBool(true) << true << MaybeText() << true << explanation;
    }
    void usageFooter()
    {
        QFETCH(MaybeBool, cursorUsage);
        QFETCH(bool, workspace);
        QFETCH(MaybeText, version);
        QFETCH(bool, checked);
        QFETCH(QString, footerStart);
        const auto texts = UsagePageModel::describe(cursorUsage, SettingsSaving{}, workspace, version);
        QCOMPARE(texts.checked, checked);
        // Rows may hold just the beginning of a long footer, enough to tell the texts apart; the
        // end of it is not checked.
        QVERIFY2(texts.footer.startsWith(footerStart), qPrintable(texts.footer));
        // The explanation has backticks around a command and needs Markdown, while the two texts
        // for older servers are plain. The test tells them apart by the first word, so a new plain
        // footer that begins with With would be expected to be Markdown.
        QCOMPARE(texts.footerIsMarkdown, footerStart.startsWith(u"With"));
        QCOMPARE(texts.enabled, workspace && cursorUsage.has_value());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAppearancePages)
#include "tst_appearance_pages.moc"
