// The settings setters against a fake server: the request each one sends,
// the value shown while it is out and after a failure, the older-server
// explanation of the Workspace reload choice, and no request without a client.

#include <functional>

#include <QJsonDocument>
#include <QTest>

#include "settingspages/SettingsChanges.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

using Setter = std::function<SettingsChanges::Saved(SettingsChanges&)>;

// Builds the body of a successful save from default settings, with the optional edit applied
// before they are turned into JSON. Without an edit the reply leaves workspaceUpdates unset, which
// is how these tests play an older server.
QByteArray settingsReply(const std::function<void(ServerSettings&)>& edit = {})
{
    ServerSettings settings;
    if (edit)
        edit(settings);
    return QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact);
}

// Parses the literal and writes it out again, so spacing and key order in a row do not matter:
// QJsonObject keeps its keys sorted, and the body that was sent is written the same way before the
// two are compared.
QByteArray compact(const char* json)
{
    return QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact);
}

} // namespace

// Lets a QVariant hold the std::function, which addColumn and QFETCH need. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setter)

class TestSettingsChanges : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the complete body, so a setter that sent a second key along with its own
    // would fail the comparison.
    void eachSetterSendsOneKey_data()
    {
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("theme") << Setter([](SettingsChanges& c) { return c.setTheme(ThemeName::ocean); })
                               << compact(R"({"theme":"ocean"})");
        QTest::newRow("appearance") << Setter([](SettingsChanges& c) { return c.setAppearance(Appearance::dark); })
                                    << compact(R"({"appearance":"dark"})");
        QTest::newRow("font") << Setter([](SettingsChanges& c) { return c.setUIFont(UIFontChoice::serif); })
                              << compact(R"({"uiFont":"serif"})");
        QTest::newRow("wrap") << Setter([](SettingsChanges& c) { return c.setWrapCode(false); })
                              << compact(R"({"wrapCode":false})");
        QTest::newRow("runs on") << Setter([](SettingsChanges& c) { return c.setShowRunsOn(true); })
                                 << compact(R"({"showRunsOn":true})");
        QTest::newRow("cursor") << Setter([](SettingsChanges& c) { return c.setCursorUsage(true); })
                                << compact(R"({"cursorUsage":true})");
        QTest::newRow("reload")
            << Setter([](SettingsChanges& c) { return c.setWorkspaceUpdates(WorkspaceUpdates::manual); })
            << compact(R"({"workspaceUpdates":"manual"})");
        QTest::newRow("sizes") << Setter([](SettingsChanges& c) { return c.setFontSizes(FontSizes{110, 90}); })
                               << compact(R"({"fontSizes":{"agents":110,"chat":90}})");
        QTest::newRow("channel") << Setter([](SettingsChanges& c) { return c.setUpdateChannel(UpdateChannel::beta); })
                                 << compact(R"({"updateChannel":"beta"})");
        // A custom theme goes out as a whole, and its absent tint is written as an explicit null
        // rather than left out.
        QTest::newRow("custom theme")
            << Setter([](SettingsChanges& c) {
                   return c.setCustomTheme(CustomTheme{ThemeName::forest, QStringLiteral("#112233"), std::nullopt});
               })
            << compact("{\"customTheme\":{\"base\":\"forest\",\"accent\":\"#112233\",\"tint\":null}}");
        // The same holds for a shortcut without keys: chat.clear is sent as null. The row passes
        // chat.new first, but the sorted object puts chat.clear before it.
        QTest::newRow("shortcuts")
            << Setter([](SettingsChanges& c) {
                   return c.setShortcuts({{QStringLiteral("chat.new"), QStringLiteral("cmd+n")},
                                          {QStringLiteral("chat.clear"), std::nullopt}});
               })
            << compact(R"({"shortcuts":{"chat.clear":null,"chat.new":"cmd+n"}})");
    }
    void eachSetterSendsOneKey()
    {
        QFETCH(Setter, setter);
        QFETCH(QByteArray, body);
        FakeServer server;
        // The reply names manual reloading for each row. The reload row needs that, because a
        // reply without the field turns a save with status 200 into a failure; the other rows are
        // indifferent to it.
        server.route("PATCH", "/api/settings", FakeReply::json(200, settingsReply([](ServerSettings& s) {
                                                                  s.workspaceUpdates = WorkspaceUpdates::manual;
                                                              })));
        StoreRig rig(server.url());
        SettingsChanges changes(rig.store.get());
        auto saved = setter(changes);
        // There are two stages to check. The outer value says the change was accepted and a
        // request started; the inner result, there once resolved, says how the server answered.
        QVERIFY(saved);
        QTRY_VERIFY(saved.value()->isResolved());
        QVERIFY(saved.value()->result()->ok());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().at(0).method, QByteArray("PATCH"));
        QCOMPARE(QJsonDocument(bodyOf(server.requests().at(0))).toJson(QJsonDocument::Compact), body);
        // The saving mark must be gone by the time the result is resolved, since a mark left
        // behind would have the next change refused.
        QVERIFY(rig.store->server()->settingsSaving().isIdle());
    }

    void paneSaveSendsThatPane()
    {
        FakeServer server;
        server.route("PATCH", "/api/settings", FakeReply::json(200, settingsReply()));
        StoreRig rig(server.url());
        // The SettingsChanges object is a temporary that dies at the end of this statement, so the
        // request must not depend on it living on. The returned value is dropped, and the test
        // looks at the request alone.
        SettingsChanges(rig.store.get()).savePane(BackgroundPane::chat, PaneEffects{60, 4, true, std::nullopt});
        QTRY_COMPARE(server.requests().size(), 1);
        QCOMPARE(bodyOf(server.requests().at(0)),
                 QJsonDocument::fromJson(R"({"panes":{"chat":{"opacity":60,"blur":4,"glass":true,"tint":null}}})")
                     .object());
    }

    void themeShowsAtOnceAndFallsBackOnFailure()
    {
        FakeServer server;
        // The delay keeps the failure back while the new theme, the saving mark and the refused
        // second change are checked.
        server.route("PATCH", "/api/settings",
                     FakeReply::json(500, R"({"error":"The theme could not be saved."})").withDelay(100ms));
        StoreRig rig(server.url());
        SettingsChanges changes(rig.store.get());
        auto saved = changes.setTheme(ThemeName::plum);
        QVERIFY(saved);
        // No event loop has run since the call, so the new theme is shown before the server has
        // said anything.
        QCOMPARE(rig.store->server()->settings().theme, ThemeName::plum);
        QCOMPARE(rig.store->server()->settingsSaving(),
                 SettingsSaving::savingField(SettingsField::of(SettingsField::Kind::theme)));

        // A second change while the first is out is refused under its own field.
        auto refused = changes.setWrapCode(false);
        QVERIFY(!refused);
        QCOMPARE(rig.store->server()->settingsProblems().value(SettingsField::of(SettingsField::Kind::wrapCode)),
                 SettingsFailure::saveRefused().text);

        QTRY_VERIFY(saved.value()->isResolved());
        // Back to mono, the value held before the change. The sentence recorded under the theme
        // field is the one from the error key of the reply.
        QCOMPARE(rig.store->server()->settings().theme, ThemeName::mono);
        QCOMPARE(rig.store->server()->settingsProblems().value(SettingsField::of(SettingsField::Kind::theme)),
                 QStringLiteral("The theme could not be saved."));
        QVERIFY(rig.store->server()->settingsSaving().isIdle());
        // Still one request after the first has ended: the refused wrap change was dropped, not
        // queued for later.
        QCOMPARE(server.requests().size(), 1);
    }

    void olderServerExplainsTheReloadChoice()
    {
        FakeServer server;
        // The server accepts the request but its reply does not mention workspaceUpdates. That
        // missing field, not the status, is what marks it as too old to know the choice.
        server.route("PATCH", "/api/settings", FakeReply::json(200, settingsReply()));
        StoreRig rig(server.url());
        auto saved = SettingsChanges(rig.store.get()).setWorkspaceUpdates(WorkspaceUpdates::manual);
        QVERIFY(saved);
        QTRY_VERIFY(saved.value()->isResolved());
        const QString text = QStringLiteral("The Ostrel this app is connected to always reloads the Workspace by "
                                            "itself when its files change. Update Ostrel on that computer to choose.");
        QCOMPARE(saved.value()->result()->error(), SettingsFailure::settings(text));
        QCOMPARE(rig.store->server()->settingsProblems().value(SettingsField::of(SettingsField::Kind::workspaceUpdates)), text);
        // The choice is taken back to unset, so manual is not shown for a server that goes on
        // reloading by itself.
        QCOMPARE(rig.store->server()->settings().workspaceUpdates, std::nullopt);
    }

    void noClientNoRequest()
    {
        StoreRig idle(std::nullopt);
        SettingsChanges changes(idle.store.get());
        auto saved = changes.setTheme(ThemeName::ember);
        QVERIFY(!saved);
        // The refusal is reported twice: to the caller as the error, and in the store under the
        // theme field, where the settings page can show it.
        QCOMPARE(saved.error().text, QStringLiteral("Ostrel is not connected."));
        QCOMPARE(idle.store->server()->settingsProblems().value(SettingsField::of(SettingsField::Kind::theme)),
                 QStringLiteral("Ostrel is not connected."));
        // Without a client the new theme is not even shown for a moment, so there is nothing to
        // fall back from.
        QCOMPARE(idle.store->server()->settings().theme, ThemeName::mono);
        QVERIFY(idle.store->server()->settingsSaving().isIdle());

        // A store that is gone: the change is refused without a word to record.
        SettingsChanges orphan(nullptr);
        QCOMPARE(orphan.setTheme(ThemeName::ember).error(), SettingsFailure::storeGone());
    }
};

// The generated moc code is included after the class because a class with Q_OBJECT that is
// declared in a .cpp file has to be complete before that code is compiled.
OSTREL_TEST_GUILESS_MAIN(TestSettingsChanges)
#include "tst_settings_changes.moc"
