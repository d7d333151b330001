// The nine presets of the agent sheet: their order and drafts, the request
// body each one sends as it is, and the line that says whether the server
// found the tool a preset needs.

#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include "agents/AgentPresets.h"
#include "support/TestMain.h"

using namespace ostrel;

// Checks the table against literal request bodies and not against other constants, so a change to
// a preset's order, title or draft has to be made here as well.
class TestAgentPresets : public QObject {
    Q_OBJECT

private slots:
    // The row names are positions counted from 1, and bodies() reads them back as numbers. A
    // preset put in the middle means renumbering the rows after it.
    void bodies_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        QTest::newRow("1") << "claude" << "Claude" << R"({"config":{},"kind":"claude-code","name":"Claude"})";
        // The title on the sheet and the name in the draft are separate: this preset is listed as
        // "OpenAI Codex" but sends "Codex".
        QTest::newRow("2") << "codex" << "OpenAI Codex" << R"({"config":{},"kind":"codex","name":"Codex"})";
        QTest::newRow("3") << "antigravity" << "Antigravity"
                           << R"({"config":{"command":"agy acp"},"kind":"acp","name":"Antigravity"})";
        QTest::newRow("4") << "cursor" << "Cursor"
                           << R"({"config":{"command":"cursor-agent acp"},"kind":"acp","name":"Cursor"})";
        QTest::newRow("5") << "hermes" << "Hermes"
                           << R"({"config":{"command":"hermes acp"},"kind":"acp","name":"Hermes"})";
        // Present but empty settings are sent as empty text.
        QTest::newRow("6") << "api" << "Use an API key"
                           << R"({"config":{"baseUrl":"","tools":true},"kind":"openai","name":""})";
        QTest::newRow("7") << "acp" << "ACP agent" << R"({"config":{"command":""},"kind":"acp","name":""})";
        QTest::newRow("8") << "command" << "Command line"
                           << R"({"config":{"command":""},"kind":"command","name":""})";
        QTest::newRow("9") << "mcp" << "External app" << R"({"config":{},"kind":"mcp","name":""})";
    }

    void bodies()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // Row "3" becomes index 2, so the id found there also proves the preset's place in the
        // list.
        const int place = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;
        const QList<Preset>& presets = agentPresets();
        QCOMPARE(presets.size(), 9);
        const Preset& preset = presets.at(place);
        QCOMPARE(preset.id, id);
        QCOMPARE(preset.title, title);
        QVERIFY(!preset.blurb.isEmpty());
        // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared as
        // a whole. That is why "config" stands before "kind" and "name" in the expected bodies.
        QCOMPARE(QString::fromUtf8(QJsonDocument(preset.draft.toJson()).toJson(QJsonDocument::Compact)), body);
    }

    void idsAreUniqueAndTheTableStays()
    {
        QSet<QString> ids;
        for (const Preset& preset : agentPresets())
            ids.insert(preset.id);
        // A set drops repeated ids, so nine entries from nine presets mean that no two share one.
        QCOMPARE(ids.size(), 9);
        // A draft taken from a preset and changed leaves the preset as it was.
        AgentDraft draft = agentPresets().at(6).draft;
        // Index 6 is the "acp" preset, whose command is present but empty. Changing the copy must
        // not reach the table, which the whole program shares.
        draft.config.command = QStringLiteral("goose acp");
        draft.name = QStringLiteral("Goose");
        QCOMPARE(agentPresets().at(6).draft.config.command, std::optional<QString>(QString()));
        QCOMPARE(agentPresets().at(6).draft.name, QString());
        // Both calls must give the same object. A table built anew for each call would fail here,
        // and references into it would not last.
        QCOMPARE(&agentPresets(), &agentPresets());
    }

    void status_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("installedTool"); // the one tool found, or empty
        QTest::addColumn<QString>("expected");      // empty: no line

        const QString found = QStringLiteral("Installed");
        const QString missing = QStringLiteral("Not found on the computer");
        // With no tool reported the line says "Not found" rather than staying away; only presets
        // that need no tool have no line.
        QTest::newRow("nothing known yet") << "claude" << "" << missing;
        QTest::newRow("claude found") << "claude" << "claude" << found;
        QTest::newRow("codex needs codex") << "codex" << "claude" << missing;
        QTest::newRow("codex found") << "codex" << "codex" << found;
        QTest::newRow("antigravity") << "antigravity" << "antigravity" << found;
        QTest::newRow("cursor") << "cursor" << "cursor" << found;
        QTest::newRow("hermes") << "hermes" << "hermes" << found;
        QTest::newRow("hermes is not cursor") << "hermes" << "cursor" << missing;
        // A tool is installed in this row, so the missing line comes from the preset and not from
        // an empty report.
        QTest::newRow("api has no line") << "api" << "claude" << "";
        QTest::newRow("acp has no line") << "acp" << "" << "";
        QTest::newRow("command has no line") << "command" << "" << "";
        QTest::newRow("mcp has no line") << "mcp" << "" << "";
    }

    void status()
    {
        QFETCH(QString, id);
        QFETCH(QString, installedTool);
        QFETCH(QString, expected);
        Installed installed;
        // At most one flag becomes true, which lets a row such as "hermes is not cursor" catch a
        // preset that looks at the wrong tool.
        installed.claude = installedTool == u"claude";
        installed.codex = installedTool == u"codex";
        installed.antigravity = installedTool == u"antigravity";
        installed.cursor = installedTool == u"cursor";
        installed.hermes = installedTool == u"hermes";
        for (const Preset& preset : agentPresets()) {
            if (preset.id != id)
                continue;
            const std::optional<PresetStatus> line = presetStatus(preset, installed);
            // A preset without a line is compared as empty text, and the next check then expects
            // it not to count as found.
            QCOMPARE(line ? line->text : QString(), expected);
            QCOMPARE(line && line->found, expected == u"Installed");
            return;
        }
        // Reached only when no preset has the row's id. Without it, a mistyped id would pass with
        // nothing checked.
        QFAIL("no such preset");
    }
};

OSTREL_TEST_APPLESS_MAIN(TestAgentPresets)
#include "tst_agentpresets.moc"
