/*
 * Pins how ServerSettings is decoded, which defaults fill the gaps and what is written back, then
 * covers the channel and text helpers and the storing of a DevFeed. The decoding tests compare
 * whole records, so a changed default shows up in several of them. Theme is the one key a settings
 * object cannot do without; most other fields tolerate a missing key or null but refuse a wrong
 * type. The dev feed tests run asynchronous save and load tasks to their end with finishTask,
 * against a fake secret store whose contents and availability they set directly.
 */
#include <QTest>

#include "support/AwaitTask.h"

#include "model/DevFeed.h"
#include "settings/DevFeedStorage.h"
#include "model/ServerSettings.h"
#include "support/FakeSecretStore.h"
#include "support/RecordStrings.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;

class TestServerSettings : public QObject {
    Q_OBJECT
private slots:
    // Theme alone makes a valid object. The expected values are spelled out one by one, so that
    // changing a default in the record has to be matched here on purpose.
    void onlyThemeTakesEveryDefault()
    {
        auto r = json::read<ServerSettings>(jsonValue(R"({"theme":"ocean"})"));
        QVERIFY2(r.ok(), qPrintable(r ? QString() : r.error().describe()));
        const ServerSettings& s = *r;
        QCOMPARE(s.theme, ThemeName::ocean);
        QCOMPARE(s.appearance, Appearance::system);
        QCOMPARE(s.uiFont, UIFontChoice::system);
        QCOMPARE(s.fontSizes.agents, 100);
        QCOMPARE(s.fontSizes.chat, 100);
        QCOMPARE(s.wrapCode, true);
        // Empty means the key was not given, which is different from false; the encoding test
        // relies on that to leave the key out.
        QCOMPARE(s.showRunsOn, std::nullopt);
        QCOMPARE(s.customTheme.base, ThemeName::mono);
        QCOMPARE(s.customTheme.accent, std::nullopt);
        QCOMPARE(s.customTheme.tint, std::nullopt);
        QVERIFY(!s.customPalette);
        QCOMPARE(s.background, std::nullopt);
        for (const PaneEffects& pane : {s.panes.agents, s.panes.chat, s.panes.workspace}) {
            QCOMPARE(pane.opacity, 82);
            QCOMPARE(pane.blur, 12);
            QCOMPARE(pane.glass, false);
            QCOMPARE(pane.tint, std::nullopt);
        }
        QVERIFY(s.shortcuts.isEmpty());
        QCOMPARE(s.updateChannel, UpdateChannel::stable);
        // A missing key leaves this empty, but a null key reads as automatic, as a row of
        // decodedValues_data shows. Treating the two alike would break one of the tests.
        QVERIFY(!s.workspaceUpdates);
        QCOMPARE(s.cursorUsage, std::nullopt);
        // The default-constructed record is the same set of defaults.
        ServerSettings defaults;
        // The default theme is mono, so it has to be set to the decoded one before the two records
        // can be equal.
        defaults.theme = ThemeName::ocean;
        QCOMPARE(s, defaults);
    }

    // Lists the inputs that must be refused, with the path the error has to name. Nested objects
    // add a dot and their key, and the keys of free-form maps, such as newChat under shortcuts,
    // appear in the path in the same way.
    void decodeFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("empty object") << QByteArray("{}") << "theme";
        // When the top-level value itself has the wrong type there is no key to name, so the path
        // is empty.
        QTest::newRow("not an object") << QByteArray("[]") << "";
        QTest::newRow("theme null") << QByteArray(R"({"theme":null})") << "theme";
        QTest::newRow("unknown theme") << QByteArray(R"({"theme":"sepia"})") << "theme";
        QTest::newRow("theme in capitals") << QByteArray(R"({"theme":"Ocean"})") << "theme";
        QTest::newRow("unknown appearance") << QByteArray(R"({"theme":"mono","appearance":"dim"})") << "appearance";
        QTest::newRow("unknown font") << QByteArray(R"({"theme":"mono","uiFont":"comic"})") << "uiFont";
        // The object may be left out or null, but when it is given it needs both sizes; chat does
        // not fall back to 100 on its own. Panes behave differently, since a single key is enough
        // there.
        QTest::newRow("font sizes without chat") << QByteArray(R"({"theme":"mono","fontSizes":{"agents":110}})")
                                                 << "fontSizes.chat";
        // A size must be a whole number: 1.5 is refused and not rounded. Its range is not checked,
        // as the -5 and 100000 in decodedValues_data show.
        QTest::newRow("font size fraction") << QByteArray(R"({"theme":"mono","fontSizes":{"agents":1.5,"chat":100}})")
                                            << "fontSizes.agents";
        QTest::newRow("wrapCode as text") << QByteArray(R"({"theme":"mono","wrapCode":"true"})") << "wrapCode";
        QTest::newRow("showRunsOn as number") << QByteArray(R"({"theme":"mono","showRunsOn":1})") << "showRunsOn";
        // A customTheme that is present must name its base. Leaving out the whole object is
        // accepted and gives mono.
        QTest::newRow("custom theme without base")
            << QByteArray("{\"theme\":\"custom\",\"customTheme\":{\"accent\":\"#ff0000\"}}") << "customTheme.base";
        // The empty light map is fine; what fails is that its counterpart is missing.
        QTest::newRow("palette without dark") << QByteArray(R"({"theme":"mono","customPalette":{"light":{}}})")
                                              << "customPalette.dark";
        QTest::newRow("palette colour as number")
            << QByteArray(R"({"theme":"mono","customPalette":{"light":{"bg":1},"dark":{}}})") << "customPalette.light.bg";
        QTest::newRow("background as number") << QByteArray(R"({"theme":"mono","background":3})") << "background";
        // Text is not converted to a number, even if it consists of digits.
        QTest::newRow("pane opacity made of digits")
            << QByteArray(R"({"theme":"mono","panes":{"chat":{"opacity":"82"}}})") << "panes.chat.opacity";
        QTest::newRow("panes as list") << QByteArray(R"({"theme":"mono","panes":[]})") << "panes";
        QTest::newRow("shortcut as number") << QByteArray(R"({"theme":"mono","shortcuts":{"newChat":5}})")
                                            << "shortcuts.newChat";
        // Decoding is strict about the channel, while parseUpdateChannel() turns the same word
        // into stable. The two must not be swapped for each other.
        QTest::newRow("unknown update channel") << QByteArray(R"({"theme":"mono","updateChannel":"nightly"})")
                                                << "updateChannel";
        QTest::newRow("cursorUsage as text") << QByteArray(R"({"theme":"mono","cursorUsage":"yes"})") << "cursorUsage";
    }
    void decodeFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failedKey);
        // The local variable json does not hide the namespace here, because a name in front of ::
        // is looked up among namespaces, types and templates only.
        auto r = json::read<ServerSettings>(jsonValue(json));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().key, failedKey);
    }

    // One record is reused to build the expected values. A row keeps its own copy, so later
    // changes to s do not reach it, but s has to be reset before an unrelated case or the earlier
    // settings would leak into it.
    void decodedValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ServerSettings>("expected");

        ServerSettings s;
        s.theme = ThemeName::forest;
        // For these four keys null counts as missing.
        QTest::newRow("null appearance, font and sizes take defaults")
            << QByteArray(R"({"theme":"forest","appearance":null,"uiFont":null,"fontSizes":null,"wrapCode":null})") << s;

        s = {};
        s.theme = ThemeName::custom;
        QTest::newRow("custom theme without customTheme is mono without colours")
            << QByteArray(R"({"theme":"custom"})") << s;

        s = {};
        // Only blur differs from a default record: chat keeps opacity 82 and glass false, and the
        // other panes are untouched.
        s.panes.chat.blur = 3;
        QTest::newRow("one pane key keeps the other defaults")
            << QByteArray(R"({"theme":"mono","panes":{"chat":{"blur":3}}})") << s;

        s = {};
        // The values are opacity, blur, glass and tint. A blur of 0 must be kept as a real value
        // and not be mistaken for "not given", which would bring back 12.
        s.panes.workspace = {40, 0, true, QStringLiteral("#112233")};
        QTest::newRow("null pane keys and a null pane take defaults")
            << QByteArray(R"({"theme":"mono","panes":{"agents":null,"chat":{"opacity":null,"glass":null},)"
                          "\"workspace\":{\"opacity\":40,\"blur\":0,\"glass\":true,\"tint\":\"#112233\"}}}")
            << s;

        s = {};
        s.fontSizes = {-5, 100000};
        QTest::newRow("font sizes taken unchanged") << QByteArray(R"({"theme":"mono","fontSizes":{"agents":-5,"chat":100000}})")
                                                    << s;

        s = {};
        // A null shortcut is an entry of its own, so the map has two entries here and not one.
        s.shortcuts = {{QStringLiteral("newChat"), std::nullopt}, {QStringLiteral("search"), QStringLiteral("cmd+F")}};
        QTest::newRow("a null shortcut stays in the map")
            << QByteArray(R"({"theme":"mono","shortcuts":{"newChat":null,"search":"cmd+F"}})") << s;

        s = {};
        // This key is read leniently: exactly manual gives manual, and whatever else is present
        // gives automatic. The rows with Manual, null and 2 show that neither case, null nor a
        // wrong type fails the decode, so they all share the automatic record set below.
        s.workspaceUpdates = WorkspaceUpdates::manual;
        QTest::newRow("workspaceUpdates manual") << QByteArray(R"({"theme":"mono","workspaceUpdates":"manual"})") << s;
        s.workspaceUpdates = WorkspaceUpdates::automatic;
        QTest::newRow("workspaceUpdates auto") << QByteArray(R"({"theme":"mono","workspaceUpdates":"auto"})") << s;
        QTest::newRow("workspaceUpdates unknown text is auto")
            << QByteArray(R"({"theme":"mono","workspaceUpdates":"Manual"})") << s;
        QTest::newRow("workspaceUpdates null is auto") << QByteArray(R"({"theme":"mono","workspaceUpdates":null})") << s;
        QTest::newRow("workspaceUpdates number is auto") << QByteArray(R"({"theme":"mono","workspaceUpdates":2})") << s;

        s = {};
        s.theme = ThemeName::plum;
        s.appearance = Appearance::dark;
        s.uiFont = UIFontChoice::monospaced;
        s.wrapCode = false;
        s.showRunsOn = false;
        s.customTheme = {ThemeName::ember, QStringLiteral("#aabbcc"), std::nullopt};
        // The first inner map is light and the second is dark. Colour names such as line-soft are
        // plain map keys and go through unchanged.
        s.customPalette = CustomPalette{{{QStringLiteral("bg"), QStringLiteral("#000000")}},
                                        {{QStringLiteral("line-soft"), QStringLiteral("#ffffff")}}};
        s.background = QStringLiteral("dunes.jpg");
        s.updateChannel = UpdateChannel::beta;
        s.cursorUsage = true;
        QTest::newRow("every key")
            << QByteArray(R"({"theme":"plum","appearance":"dark","uiFont":"monospaced","wrapCode":false,)"
                          R"("showRunsOn":false,"customTheme":{"base":"ember","accent":"\u0023aabbcc","tint":null},)"
                          R"("customPalette":{"light":{"bg":"\u0023000000"},"dark":{"line-soft":"\u0023ffffff"}},)"
                          R"("background":"dunes.jpg","updateChannel":"beta","cursorUsage":true,"extra":[1]})")
            << s;
    }
    void decodedValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(ServerSettings, expected);
        auto r = json::read<ServerSettings>(jsonValue(json));
        QVERIFY2(r.ok(), qPrintable(r ? QString() : r.error().describe()));
        QCOMPARE(*r, expected);
    }

    // A missing map and a map with a null entry must stay unequal; dropping null entries while
    // decoding would make them the same.
    void missingShortcutsDifferFromNullOverrides()
    {
        auto none = json::read<ServerSettings>(jsonValue(R"({"theme":"mono"})"));
        auto nulls = json::read<ServerSettings>(jsonValue(R"({"theme":"mono","shortcuts":{"a":null}})"));
        QVERIFY(none && nulls);
        QVERIFY(*none != *nulls);
    }

    // Starts from a default record. Optional fields without a value leave no key, while fields
    // that have a default are written even when they still hold it.
    void encodingLeavesOutAbsentValues()
    {
        ServerSettings s;
        const QJsonObject o = s.toJson();
        for (const char* key : {"showRunsOn", "customPalette", "background", "workspaceUpdates", "cursorUsage"})
            QVERIFY2(!o.contains(QLatin1StringView(key)), key);
        for (const char* key : {"theme", "appearance", "uiFont", "fontSizes", "wrapCode", "customTheme", "panes",
                                "shortcuts", "updateChannel"})
            QVERIFY2(o.contains(QLatin1StringView(key)), key);
        // The same holds one and two levels down: the nested objects are there, but their empty
        // colours are not.
        QVERIFY(!o.value("customTheme").toObject().contains("accent"));
        QVERIFY(!o.value("panes").toObject().value("chat").toObject().contains("tint"));
    }

    void encodingRoundTrips()
    {
        ServerSettings s;
        s.theme = ThemeName::custom;
        s.showRunsOn = true;
        s.customTheme = {ThemeName::ocean, std::nullopt, QStringLiteral("#010203")};
        // The dark map is empty on purpose. It must still be written, because decoding refuses a
        // palette without dark.
        s.customPalette = CustomPalette{{{QStringLiteral("ink"), QStringLiteral("#101010")}}, {}};
        s.background = QStringLiteral("bg");
        s.panes.agents.glass = true;
        s.shortcuts = {{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), QStringLiteral("ctrl+B")}};
        s.workspaceUpdates = WorkspaceUpdates::automatic;
        // False has to come back as false; an encoder that skipped it would turn it into "not
        // given".
        s.cursorUsage = false;
        const QJsonObject o = s.toJson();
        QCOMPARE(o.value("workspaceUpdates"), QJsonValue("auto"));
        // Shortcuts are the exception to leaving out what is absent, since the null is the
        // information. A missing key would give an undefined value, which does not equal Null, so
        // the check tells the two apart.
        QCOMPARE(o.value("shortcuts").toObject().value("a"), QJsonValue(QJsonValue::Null));
        auto back = json::read<ServerSettings>(o);
        QVERIFY(back.ok());
        QCOMPARE(*back, s);
    }

    void fontSizesStandAlone()
    {
        const QByteArray expected = R"({"agents":90,"chat":120})";
        // Compares bytes, so it also fixes the compact form without spaces. QJsonObject keeps its
        // keys sorted, which puts agents before chat whatever the order of insertion.
        QCOMPARE(json::serialize(FontSizes{90, 120}.toJson()), expected);
    }

    // The text is trimmed and compared without regard to case, but as a whole word: "  Beta \n"
    // gives beta, while beta2 gives stable. Nothing here is an error; missing, empty and unknown
    // text end up as stable.
    void parseUpdateChannel_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<UpdateChannel>("expected");
        QTest::newRow("no text") << std::optional<QString>() << UpdateChannel::stable;
        QTest::newRow("empty") << std::optional<QString>(QString()) << UpdateChannel::stable;
        QTest::newRow("beta with spaces and a line break")
            << std::optional<QString>(QStringLiteral("  Beta \n")) << UpdateChannel::beta;
        QTest::newRow("dev in capitals") << std::optional<QString>(QStringLiteral("DEV")) << UpdateChannel::dev;
        QTest::newRow("stable") << std::optional<QString>(QStringLiteral("stable")) << UpdateChannel::stable;
        QTest::newRow("other word") << std::optional<QString>(QStringLiteral("nightly")) << UpdateChannel::stable;
        QTest::newRow("beta inside a word") << std::optional<QString>(QStringLiteral("beta2")) << UpdateChannel::stable;
    }
    void parseUpdateChannel()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(UpdateChannel, expected);
        // The ostrel:: prefix is needed because this slot has the same name and would be found
        // first inside the class.
        QCOMPARE(ostrel::parseUpdateChannel(text), expected);
    }

    void helpers()
    {
        // The presets leave out custom, which has no fixed colours of its own to offer, and their
        // order is part of the result.
        QCOMPARE(themePresets(),
                 (QList<ThemeName>{ThemeName::mono, ThemeName::forest, ThemeName::ocean, ThemeName::ember, ThemeName::plum}));
        // The argument decides whether dev is offered; it is appended at the end, so the first two
        // choices keep their places.
        QCOMPARE(updateChannelChoices(false), (QList<UpdateChannel>{UpdateChannel::stable, UpdateChannel::beta}));
        QCOMPARE(updateChannelChoices(true),
                 (QList<UpdateChannel>{UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::dev}));
        QCOMPARE(workspaceUpdatesExplanationText(std::nullopt),
                 QStringLiteral("The Ostrel this app is connected to always reloads the Workspace by itself when its "
                                "files change. Update Ostrel on that computer to choose."));
        // The version goes into the sentence as given, right after the v, so the leading space of
        // the argument shows up in the text.
        QCOMPARE(workspaceUpdatesExplanationText(QStringLiteral(" 1.4.0")),
                 QStringLiteral("Ostrel v 1.4.0 always reloads the Workspace by itself when its files change. Update "
                                "Ostrel on that computer to choose."));
    }

    // The dev feed, token and all, lives in the secret store.
    void devFeedLivesInTheSecretStore()
    {
        auto secrets = std::make_shared<test::FakeSecretStore>();
        const DevFeed feed{QStringLiteral("https://feed.example/dev.json"), QStringLiteral("s3cret")};

        QVERIFY(test::finishTask(saveDevFeed(feed, secrets)).ok());
        // The address and token are stored together as one JSON object under a single key, so they
        // are replaced or removed as a unit.
        QCOMPARE(jsonValue(secrets->secrets.value(DevFeed::preferenceKey)),
                 QJsonValue(QJsonObject{{"url", feed.url}, {"token", feed.token}}));
        QCOMPARE(test::finishTask(loadDevFeed(nullptr, secrets)), std::optional<DevFeed>(feed));

        // Saving no feed removes the entry and does not store an empty one, which the emptiness
        // check below would catch.
        QVERIFY(test::finishTask(saveDevFeed(std::nullopt, secrets)).ok());
        QVERIFY(secrets->secrets.isEmpty());
        QCOMPARE(test::finishTask(loadDevFeed(nullptr, secrets)), std::nullopt);
    }

    // A feed counts only if the store answers and both fields are text. The row for the silent
    // store holds a complete feed, so its result comes from availability alone.
    void devFeedReadsAsNoneUnlessWhole_data()
    {
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<bool>("storeAvailable");
        QTest::newRow("no token") << QByteArray("{\"url\":\"https://f\"}") << true;
        QTest::newRow("store not answering") << QByteArray("{\"url\":\"https://f\",\"token\":\"t\"}") << false;
        QTest::newRow("not an object") << QByteArray("\"https://f\"") << true;
        QTest::newRow("not JSON") << QByteArray("https://f") << true;
        QTest::newRow("url not text") << QByteArray(R"({"url":1,"token":"t"})") << true;
        QTest::newRow("token not text") << QByteArray("{\"url\":\"https://f\",\"token\":2}") << true;
    }
    void devFeedReadsAsNoneUnlessWhole()
    {
        QFETCH(QByteArray, secret);
        QFETCH(bool, storeAvailable);
        auto secrets = std::make_shared<test::FakeSecretStore>();
        // Written straight into the fake's map, since saveDevFeed() takes a complete DevFeed and
        // could not produce these broken values.
        secrets->secrets.insert(DevFeed::preferenceKey, secret);
        secrets->available = storeAvailable;
        QCOMPARE(test::finishTask(loadDevFeed(nullptr, secrets)), std::nullopt);
        // Left where it is.
        QCOMPARE(secrets->secrets.value(DevFeed::preferenceKey), secret);
    }

    // Loading treats an unavailable store as "no feed", but saving has to report it, or the caller
    // would believe the feed was kept. The store's own error is passed on unchanged.
    void devFeedSaveFailsWithoutSecretStore()
    {
        auto secrets = std::make_shared<test::FakeSecretStore>();
        secrets->available = false;
        auto saved = test::finishTask(saveDevFeed(DevFeed{QStringLiteral("https://f"), QStringLiteral("t")}, secrets));
        QVERIFY(!saved.ok());
        QCOMPARE(saved.error(), test::FakeSecretStore::unavailableError());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
