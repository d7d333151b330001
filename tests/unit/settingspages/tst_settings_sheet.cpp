// The settings sheet's rules: moves through the tab list, "/", the search's
// hold on the selection, Escape, the page identity, the save status lines and
// the General page's texts.

#include <QSignalSpy>
#include <QTest>

#include "settingspages/GeneralPageModel.h"
#include "settingspages/SettingsKeys.h"
#include "settingspages/SettingsSaveStatusModel.h"
#include "settingspages/SettingsSheetModel.h"
#include "support/TestMain.h"

using namespace ostrel;
using Field = SettingsField::Kind;

namespace {

using Tabs = QList<SettingsTab>;

// A sheet whose window takes every tab it asks for.
struct Sheet {
    SettingsSheetModel model;
    // The model asks for a tab through tabChosen and the window answers with setTabIndex. The
    // lambda plays the window, and as the connection is direct, model.tab() is already up to date
    // when a call such as setQuery returns.
    Sheet()
    {
        // The model is also the context object, so the connection ends with it and the captured
        // pointer is not used after the sheet is gone.
        QObject::connect(&model, &SettingsSheetModel::tabChosen, &model,
                         [this](int tab) { model.setTabIndex(tab); });
    }
};

// Sample answer for a Workspace folder hosted on this computer. Its address differs from the one
// in the General page's inputs, so the test can tell which of the two is shown.
HostedFolder hostedFolder()
{
    return {QStringLiteral("i1"), QStringLiteral("http://127.0.0.1:8800"), QStringLiteral("/home/ada/Workspace"),
            QStringLiteral("Studio box")};
}

} // namespace

Q_DECLARE_METATYPE(std::optional<SettingsTab>)
Q_DECLARE_METATYPE(SlashKeyOutcome)
Q_DECLARE_METATYPE(GeneralPageInputs)
Q_DECLARE_METATYPE(GeneralPageTexts)

class TestSettingsSheet : public QObject {
    Q_OBJECT

private slots:
    // The expected value is an optional: a tab to move to, or nothing when the key is not for the
    // list. Keys are stored as int, hence the casts.
    void listKeys_data()
    {
        QTest::addColumn<SettingsTab>("current");
        QTest::addColumn<int>("key");
        QTest::addColumn<Tabs>("listed");
        QTest::addColumn<std::optional<SettingsTab>>("next");

        const Tabs all = SettingsTabs::all();
        // A shortened list, as a search would leave it. Its order matters for the rows below:
        // secrets is index 0, health 1 and usage 2.
        const Tabs data{SettingsTab::secrets, SettingsTab::health, SettingsTab::usage};
        QTest::newRow("down") << SettingsTab::general << int(Qt::Key_Down) << all
                              << std::optional(SettingsTab::appearance);
        // Together with the next row this fixes the ends of the full list: general is first,
        // updates is last, and moving past either end comes out at the other.
        QTest::newRow("up from the first wraps") << SettingsTab::general << int(Qt::Key_Up) << all
                                                 << std::optional(SettingsTab::updates);
        QTest::newRow("down from the last wraps") << SettingsTab::updates << int(Qt::Key_Down) << all
                                                  << std::optional(SettingsTab::general);
        QTest::newRow("home") << SettingsTab::health << int(Qt::Key_Home) << data
                              << std::optional(SettingsTab::secrets);
        QTest::newRow("end") << SettingsTab::secrets << int(Qt::Key_End) << data << std::optional(SettingsTab::usage);
        // General is not in the shortened list, so it is treated as index 0. Down then goes to
        // index 1, health, and skips secrets.
        QTest::newRow("unlisted counts as first, down") << SettingsTab::general << int(Qt::Key_Down) << data
                                                        << std::optional(SettingsTab::health);
        // From the same assumed index 0, Up wraps to the last entry, usage.
        QTest::newRow("unlisted, up") << SettingsTab::general << int(Qt::Key_Up) << data
                                      << std::optional(SettingsTab::usage);
        // With one entry the step wraps onto that entry, so an unlisted selection still lands on a
        // listed tab.
        QTest::newRow("one listed, down") << SettingsTab::general << int(Qt::Key_Down)
                                          << Tabs{SettingsTab::storage} << std::optional(SettingsTab::storage);
        // An empty list must give no tab; there is nothing to wrap to.
        QTest::newRow("nothing listed") << SettingsTab::general << int(Qt::Key_Down) << Tabs{}
                                        << std::optional<SettingsTab>();
        QTest::newRow("other key") << SettingsTab::general << int(Qt::Key_Left) << all << std::optional<SettingsTab>();
    }
    void listKeys()
    {
        QFETCH(SettingsTab, current);
        QFETCH(int, key);
        QFETCH(Tabs, listed);
        QFETCH(std::optional<SettingsTab>, next);
        QCOMPARE(nextSettingsTab(current, key, listed), next);
    }

    // The key is recognised by the text it types and not by its key code, so it works wherever the
    // keyboard layout puts the slash.
    void slashKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inField");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<SlashKeyOutcome>("outcome");

        QTest::newRow("slash") << u"/"_qs << 0 << false << false << SlashKeyOutcome::focusSearch;
        // Shift is allowed because some layouts need it to type a slash. Ctrl, Alt and Super in
        // the next rows turn the press into a different shortcut, which is passed on.
        QTest::newRow("with shift") << u"/"_qs << int(Qt::ShiftModifier) << false << false
                                    << SlashKeyOutcome::focusSearch;
        QTest::newRow("with ctrl") << u"/"_qs << int(Qt::ControlModifier) << false << false << SlashKeyOutcome::pass;
        QTest::newRow("with alt") << u"/"_qs << int(Qt::AltModifier) << false << false << SlashKeyOutcome::pass;
        QTest::newRow("with super") << u"/"_qs << int(Qt::MetaModifier) << false << false << SlashKeyOutcome::pass;
        // Inside a text field the slash is ordinary input and must reach the field.
        QTest::newRow("in a text field") << u"/"_qs << 0 << true << false << SlashKeyOutcome::pass;
        QTest::newRow("another key") << u"a"_qs << 0 << false << false << SlashKeyOutcome::pass;
        // While a shortcut is being recorded the slash is swallowed: it neither moves the focus to
        // the search nor travels on to another handler.
        QTest::newRow("recording a shortcut") << u"/"_qs << 0 << false << true << SlashKeyOutcome::swallow;
    }
    void slashKey()
    {
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, inField);
        QFETCH(bool, recording);
        QFETCH(SlashKeyOutcome, outcome);
        QCOMPARE(slashKeyOutcome(text, modifiers, inField, recording), outcome);
    }

    // One sheet goes through the whole sequence, so each step starts from the selection and query
    // the previous one left. Reordering the steps changes what they prove.
    void searchMovesTheSelectionOnlyWhenItLeavesTheList()
    {
        Sheet sheet;
        sheet.model.setTabIndex(int(SettingsTab::appearance));
        QSignalSpy chosen(&sheet.model, &SettingsSheetModel::tabChosen);

        // Appearance does not match "storage", so the selection moves to the match. Sections with
        // no listed tab are dropped, which leaves DATA alone.
        sheet.model.setQuery(u"storage"_qs);
        QCOMPARE(sheet.model.tab(), SettingsTab::storage);
        const QVariantList sections = sheet.model.sections();
        QCOMPARE(sections.size(), 1);
        QCOMPARE(sections.at(0).toMap().value(u"headerText"_qs).toString(), u"DATA"_qs);

        sheet.model.setQuery(u""_qs); // every tab again, the selection stays
        QCOMPARE(sheet.model.listed(), SettingsTabs::all());
        QCOMPARE(sheet.model.tab(), SettingsTab::storage);

        sheet.model.setQuery(u"app"_qs); // Appearance, Apple Health: Storage not listed
        QCOMPARE(sheet.model.tab(), SettingsTab::appearance);
        // Health is chosen by hand because it is not first under "app". If the model always jumped
        // to the first match, the narrower query below could not show that a listed selection is
        // kept.
        sheet.model.setTabIndex(int(SettingsTab::health));
        sheet.model.setQuery(u"apple"_qs); // still listed: no move
        QCOMPARE(sheet.model.tab(), SettingsTab::health);

        // With no match there is no tab to move to, so the selection is held. The Down key is
        // reported as not handled.
        sheet.model.setQuery(u"zzz"_qs);
        QVERIFY(sheet.model.nothingListed());
        QCOMPARE(sheet.model.tab(), SettingsTab::health);
        QVERIFY(!sheet.model.pressListKey(Qt::Key_Down));

        sheet.model.setQuery(u"key"_qs); // Shortcuts (keyboard), Secrets (api key)
        QCOMPARE(sheet.model.listed(), (Tabs{SettingsTab::shortcuts, SettingsTab::secrets}));
        // The query has already moved the selection to shortcuts, the first match. Secrets is
        // selected so that submit has a move to make.
        sheet.model.setTabIndex(int(SettingsTab::secrets));
        // Counted after the setup, as the queries above have asked for tabs too. Two submits may
        // add one request between them: the first goes from secrets to shortcuts, the second finds
        // shortcuts already open.
        const int before = chosen.count();
        sheet.model.submit();
        QCOMPARE(sheet.model.tab(), SettingsTab::shortcuts);
        sheet.model.submit(); // the first is open already: nothing asked
        QCOMPARE(chosen.count(), before + 1);
    }

    // Escape works in two stages. With a query it clears the search and returns false, so the
    // sheet stays open; with no query it returns true, which tells the caller to close.
    void escapeOpenTabAndClosing()
    {
        Sheet sheet;
        sheet.model.setQuery(u"dev"_qs);
        QVERIFY(!sheet.model.escape());
        QCOMPARE(sheet.model.query(), QString());
        QVERIFY(sheet.model.escape());

        // Opening a tab from elsewhere clears the search as well, as the query could otherwise
        // keep the opened tab out of the list.
        sheet.model.setQuery(u"server"_qs);
        sheet.model.openTab(int(SettingsTab::updates));
        QCOMPARE(sheet.model.query(), QString());
        QCOMPARE(sheet.model.tab(), SettingsTab::updates);

        // Closing resets the selection, so the next opening starts on the General page.
        sheet.model.sheetClosed();
        QCOMPARE(sheet.model.tab(), SettingsTab::general);
    }

    // keyed() says whether the list is being used from the keyboard. The second argument of
    // listFocusChanged tells whether the focus came by key, so focus alone does not turn it on.
    void focusRing()
    {
        Sheet sheet;
        sheet.model.listFocusChanged(true, false); // reached by a click
        QVERIFY(!sheet.model.keyed());
        sheet.model.listFocusChanged(true, true); // by the Tab key
        QVERIFY(sheet.model.keyed());
        // A click ends keyboard use even though the list keeps the focus, and the next arrow key
        // starts it again. The arrow moves from server to devices, so these two must stay
        // neighbours in the tab order.
        sheet.model.clickTab(int(SettingsTab::server));
        QVERIFY(!sheet.model.keyed());
        QCOMPARE(sheet.model.tab(), SettingsTab::server);
        QVERIFY(sheet.model.pressListKey(Qt::Key_Down));
        QVERIFY(sheet.model.keyed());
        QCOMPARE(sheet.model.tab(), SettingsTab::devices);
        sheet.model.listFocusChanged(false, false);
        QVERIFY(!sheet.model.keyed());
    }

    // The identity tells whether two page states count as the same page. Storage changes with the
    // second argument, while environments ignores it because that page is the same whichever one
    // is current.
    void pageIdentity()
    {
        QVERIFY(settingsPageIdentity(SettingsTab::storage, u"a"_qs)
                != settingsPageIdentity(SettingsTab::storage, u"b"_qs));
        QCOMPARE(settingsPageIdentity(SettingsTab::environments, u"a"_qs),
                 settingsPageIdentity(SettingsTab::environments, u"b"_qs));
        // Having no value also counts as different from having one.
        QVERIFY(settingsPageIdentity(SettingsTab::general, {}) != settingsPageIdentity(SettingsTab::general, u"a"_qs));
    }

    // The test slot describes a group that owns theme and appearance. Saving theme is therefore
    // its own save, and saving wrapCode is somebody else's.
    void statusLines_data()
    {
        QTest::addColumn<SettingsSaving>("saving");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("retry");

        const auto theme = SettingsSaving::savingField(SettingsField::of(Field::theme));
        const auto wrap = SettingsSaving::savingField(SettingsField::of(Field::wrapCode));
        const SettingsSaving checking{SettingsSaving::Kind::checking, {}};
        const SettingsSaving failed{SettingsSaving::Kind::couldNotCheck, {}};
        QTest::newRow("idle") << SettingsSaving() << false << QString() << false;
        QTest::newRow("own field") << theme << false << u"Saving…"_qs << false;
        // Quiet hides the lines about other saves and about checks, but a group still reports the
        // save of its own field.
        QTest::newRow("own field, quiet") << theme << true << u"Saving…"_qs << false;
        QTest::newRow("other field") << wrap << false << u"Waiting for another change to be saved…"_qs << false;
        QTest::newRow("other field, quiet") << wrap << true << QString() << false;
        QTest::newRow("checking") << checking << false << u"Ostrel reconnected: checking what it has…"_qs << false;
        QTest::newRow("checking, quiet") << checking << true << QString() << false;
        // A failed check is the one state that offers a retry. In the quiet row below, the retry
        // disappears together with its line, so no button is left without an explanation.
        QTest::newRow("check failed") << failed << false << u"Couldn't check Ostrel's settings. Trying again…"_qs
                                      << true;
        QTest::newRow("check failed, quiet") << failed << true << QString() << false;
    }
    void statusLines()
    {
        QFETCH(SettingsSaving, saving);
        QFETCH(bool, quiet);
        QFETCH(QString, line);
        QFETCH(bool, retry);
        // The same problems go into every row, so they must be reported whatever the saving state
        // and the quiet flag say. The wrapCode problem is dropped because that field is not in the
        // group. The expected order is "a" before "b", although theme, which carries "b", is
        // written first in both lists here.
        const SettingsProblems problems{{SettingsField::of(Field::theme), u"b problem"_qs},
                                        {SettingsField::of(Field::appearance), u"a problem"_qs},
                                        {SettingsField::of(Field::wrapCode), u"not ours"_qs}};
        const QList<SettingsField> fields{SettingsField::of(Field::theme), SettingsField::of(Field::appearance)};
        const auto lines = SettingsSaveStatusModel::describe(saving, problems, fields, quiet);
        QCOMPARE(lines.line, line);
        QCOMPARE(lines.retry, retry);
        QCOMPARE(lines.problems, (QStringList{u"a problem"_qs, u"b problem"_qs}));
    }

    // Inputs and expected texts are copied from the remote pair and then changed together. A field
    // left alone in the copy is a claim that the change does not affect it.
    void generalPage_data()
    {
        QTest::addColumn<GeneralPageInputs>("inputs");
        QTest::addColumn<GeneralPageTexts>("texts");

        // Base case: a ready server on another computer with its details known. The machine is
        // "Studio box" and the environment "Studio", so the texts show which of the two names was
        // used.
        GeneralPageInputs remote;
        remote.active = true;
        remote.environmentName = u"Studio"_qs;
        remote.address = QUrl(u"http://studio.local:8800"_qs);
        remote.ready = true;
        remote.serverMachine = u"Studio box"_qs;
        remote.serverVersion = u"1.4.0"_qs;
        remote.version = u"v1.4.0"_qs;
        remote.workspaceUpdates = WorkspaceUpdates::manual;
        remote.hasWorkspace = true;

        GeneralPageTexts remoteTexts;
        remoteTexts.shown = true;
        remoteTexts.machine = u"Studio box"_qs;
        remoteTexts.runsOn = u"Studio box"_qs;
        remoteTexts.runsOnExplanation = u"Ostrel, its agents and its files are on Studio box."_qs;
        remoteTexts.environment = u"Studio"_qs;
        remoteTexts.address = u"http://studio.local:8800"_qs;
        remoteTexts.version = u"v1.4.0"_qs;
        // Manual updates sit at index 1 of the reload choices.
        remoteTexts.reloadIndex = 1;
        remoteTexts.reloadEnabled = true;
        remoteTexts.reloadExplanation =
            u"When an agent’s turn ends, the Workspace offers a reload and waits for you to click it."_qs;
        remoteTexts.files = u"On Studio box"_qs;
        remoteTexts.lockLine =
            u"The folder is shown, and can be opened in the file manager, in the Ostrel app on Studio box itself."_qs;
        remoteTexts.footer = u"The pages, widgets and data your agents build, with their version history, are files "
                             u"in a folder on Studio box. Chats and the files in them are kept apart: see Storage."_qs;
        QTest::newRow("another computer") << remote << remoteTexts;

        GeneralPageInputs here = remote;
        // A folder answer is what makes the page count as "this computer". The machine name then
        // comes from the answer, so the reported name "ignored" must not appear. The address still
        // comes from the inputs.
        here.answer = hostedFolder();
        here.serverMachine = u"ignored"_qs;
        // Not being ready removes the explanation under "runs on" but leaves the reload choice
        // enabled.
        here.ready = false;
        GeneralPageTexts hereTexts = remoteTexts;
        hereTexts.here = true;
        hereTexts.runsOn = u"Studio box (this computer)"_qs;
        hereTexts.runsOnExplanation = QString(); // not ready: no second line
        hereTexts.files = u"On Studio box (this computer)"_qs;
        // No lock line is needed here, as the folder can be opened on this very computer. The
        // footer says "this folder" for the same reason.
        hereTexts.lockLine = QString();
        hereTexts.footer = u"The pages, widgets and data your agents build, with their version history, are files "
                           u"in this folder. Chats and the files in them are kept apart: see Storage."_qs;
        QTest::newRow("this computer, not ready") << here << hereTexts;

        // A server that reports none of the optional details still gets a full page. The
        // environment's name takes the machine's place in the texts, and the version reads "Not
        // known".
        GeneralPageInputs older = remote;
        older.workspaceUpdates.reset();
        older.version.reset();
        older.serverVersion.reset();
        older.serverMachine.reset();
        GeneralPageTexts olderTexts = remoteTexts;
        olderTexts.machine = u"Studio"_qs; // the environment's name
        olderTexts.runsOn = u"Studio"_qs;
        olderTexts.runsOnExplanation = u"Ostrel, its agents and its files are on Studio."_qs;
        olderTexts.version = u"Not known"_qs;
        // With no update mode reported the choice shows index 0 but is disabled, so the index is a
        // placeholder and not a setting the server has confirmed.
        olderTexts.reloadIndex = 0;
        olderTexts.reloadEnabled = false;
        // Taken from the function itself, so this row checks that the right explanation is chosen
        // and does not fix its wording.
        olderTexts.reloadExplanation = workspaceUpdatesExplanationText(std::nullopt);
        olderTexts.files = u"On Studio"_qs;
        olderTexts.lockLine =
            u"The folder is shown, and can be opened in the file manager, in the Ostrel app on Studio itself."_qs;
        olderTexts.footer = u"The pages, widgets and data your agents build, with their version history, are files "
                            u"in a folder on Studio. Chats and the files in them are kept apart: see Storage."_qs;
        QTest::newRow("older server, no version") << older << olderTexts;

        // While the settings could not be checked, the reload choice is locked and the rest of the
        // page stays as it was.
        GeneralPageInputs saving = remote;
        saving.saving = SettingsSaving{SettingsSaving::Kind::couldNotCheck, {}};
        GeneralPageTexts savingTexts = remoteTexts;
        savingTexts.reloadEnabled = false;
        QTest::newRow("a check runs") << saving << savingTexts;

        GeneralPageInputs noWorkspace = remote;
        noWorkspace.hasWorkspace = false;
        // Reuses the expected texts of the row above: a missing workspace has the same effect, a
        // disabled reload choice and nothing more.
        QTest::newRow("no workspace yet") << noWorkspace << savingTexts;

        // Default inputs must give default texts, so the page is not shown without an environment.
        QTest::newRow("no environment") << GeneralPageInputs() << GeneralPageTexts();
    }
    void generalPage()
    {
        QFETCH(GeneralPageInputs, inputs);
        QFETCH(GeneralPageTexts, texts);
        const GeneralPageTexts got = GeneralPageModel::describe(inputs);
        // These three long texts are compared first because QCOMPARE prints both values when they
        // differ. The QVERIFY at the end covers the remaining fields but can only report that
        // something did not match.
        QCOMPARE(got.runsOn, texts.runsOn);
        QCOMPARE(got.footer, texts.footer);
        QCOMPARE(got.lockLine, texts.lockLine);
        QVERIFY(got == texts);
    }
};

// The moc file must stay below the class, which has to be complete where the generated code is
// included.
OSTREL_TEST_GUILESS_MAIN(TestSettingsSheet)
#include "tst_settings_sheet.moc"
