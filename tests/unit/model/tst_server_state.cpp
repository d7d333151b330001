/*
 * Checks how the server's state document and some smaller records are decoded from JSON and
 * written back. fullDocument() builds one complete document; tests decode it as it stands or after
 * patched() has changed parts of it. json::read gives either a record or an error whose key is the
 * dotted path to the value that failed, such as agents[0].name, and the tables compare that path.
 * Qt Test runs a slot once per row of the slot with the same name plus _data, so column names
 * there must match the QFETCH names.
 */
#include <QTest>

#include "model/ServerState.h"
#include "support/JsonPatch.h"
#include "support/RecordStrings.h"
#include "support/TestHelpers.h"
#include "support/TestMain.h"

using namespace ostrel;
using ostrel::test::jsonValue;
using ostrel::test::patched;

namespace {

// The document below lists this agent twice under the same id, and both entries survive decoding:
// a repeated id is neither refused nor merged.
const QByteArray kAgentJson = R"({"id":"a1","name":"Ada","kind":"codex","config":{},"color":"00aaff",
  "busy":false,"state":"idle","runsOn":{},"createdAt":"2025-03-01T10:00:00Z"})";

// A state document with every key the server may send.
QJsonObject fullDocument()
{
    // The key somethingNew is there to show that an unknown key does not fail the decode. The
    // installed object gives just three flags, so the others have to come from their defaults.
    QJsonObject doc = jsonValue(R"({
      "leadAgentId": "a1",
      "settings": {"theme": "ocean"},
      "version": "1.4.0", "build": "abc123", "machine": "Studio",
      "local": true, "filePreviews": false, "service": true,
      "update": {"current": "1.4.0", "channel": "beta", "latest": "1.5.0", "latestChannel": "beta",
                 "available": true, "publishedAt": "yesterday", "notesUrl": "notes.example",
                 "downloadUrl": "dl.example", "checkedAt": "2025-03-05T14:07:09Z"},
      "workspace": {"url": "ws.example", "folder": "/Users/me/Workspace",
                    "backend": {"state": "running", "entry": "server.js"}},
      "installed": {"claude": true, "codex": false, "cursor": true},
      "somethingNew": {"x": 1}
    })").toObject();
    doc[u"agents"] = QJsonArray{jsonValue(kAgentJson), jsonValue(kAgentJson)};
    return doc;
}

} // namespace

// Qt Test runs the private slots as tests. A failed QVERIFY or QCOMPARE returns from the slot at
// once, which is why later lines may dereference what an earlier line has checked.
class TestServerState : public QObject {
    Q_OBJECT
private slots:
    void decodesTheWholeDocument()
    {
        auto r = json::read<AppInfo>(fullDocument());
        // The message argument may be evaluated even when the check passes, so error() is reached
        // only when the result holds an error.
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        QCOMPARE(r->agents.size(), 2);
        QCOMPARE(r->agents[0].kind, AgentKind::codex);
        QCOMPARE(r->leadAgentId, u"a1"_qs);
        QCOMPARE(r->settings.theme, ThemeName::ocean);
        QCOMPARE(r->local, true);
        QCOMPARE(r->filePreviews, false);
        // Has to come before the two lines that look inside the optional update.
        QVERIFY(r->update);
        QCOMPARE(r->update->channel, UpdateChannel::beta);
        QCOMPARE(r->update->latestChannel, UpdateChannel::beta);
        QCOMPARE(r->workspace.backend.state, BackendStatus::State::running);
        QCOMPARE(r->workspace.backend.entry, u"server.js"_qs);
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments. The two true flags are claude and cursor; codex is false in the
        // document, and the two flags it does not mention read as false.
        QCOMPARE(r->installed, (Installed{true, false, false, false, true}));

        // Written back (no nulls for absent values), it reads the same.
        const QJsonObject written = r->toJson();
        // Compares the first writing with the second, not with fullDocument(), so the test does
        // not depend on what happens to unknown keys.
        QCOMPARE(json::read<AppInfo>(written)->toJson(), written);
    }

    // A missing key and a null value come to the same thing for these fields: both read as nullopt
    // without failing the decode.
    void optionalKeysMayAllBeMissing()
    {
        QJsonObject doc = fullDocument();
        for (const char* key : {"leadAgentId", "version", "build", "machine", "local", "filePreviews", "service",
                                "update"})
            doc.remove(QLatin1String(key));
        // The text null puts a JSON null at the path, while an empty value on the next line
        // removes the key, so both ways of being absent are covered.
        doc = patched(doc, "workspace.folder", "null");
        doc = patched(doc, "workspace.backend.entry", "");
        auto r = json::read<AppInfo>(doc);
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        QCOMPARE(r->leadAgentId, std::nullopt);
        QCOMPARE(r->version, std::nullopt);
        QCOMPARE(r->build, std::nullopt);
        QCOMPARE(r->machine, std::nullopt);
        QCOMPARE(r->local, std::nullopt);
        QCOMPARE(r->filePreviews, std::nullopt);
        QCOMPARE(r->service, std::nullopt);
        QVERIFY(!r->update);
        QCOMPARE(r->workspace.folder, std::nullopt);
        QCOMPARE(r->workspace.backend.entry, std::nullopt);
        const QJsonObject written = r->toJson();
        // Absent values leave no key behind. The folder went in as null, yet it is not written as
        // null either.
        for (const char* key : {"leadAgentId", "version", "update"})
            QVERIFY(!written.contains(QLatin1String(key)));
        QVERIFY(!written[u"workspace"].toObject().contains(u"folder"));
    }

    // One path is changed per row and the rest stays complete, so the outcome can be put down to
    // that path.
    void documentDecoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("value"); // empty: key removed
        QTest::addColumn<QString>("failedKey"); // empty: decodes

        // A bare string literal lands in a QString column because QTestData converts const char*
        // to QString; the QByteArray column needs its type spelled out.
        QTest::newRow("no agents") << "agents" << QByteArray() << "agents";
        QTest::newRow("no settings") << "settings" << QByteArray() << "settings";
        QTest::newRow("no workspace") << "workspace" << QByteArray() << "workspace";
        QTest::newRow("no installed") << "installed" << QByteArray() << "installed";
        // An empty list is a valid value, unlike the missing key in the first row.
        QTest::newRow("no agents at all") << "agents" << QByteArray("[]") << QString();
        // The id reads, so the error names the next thing lacking, with the list index in its
        // path.
        QTest::newRow("one bad agent") << "agents" << QByteArray(R"([{"id":"x"}])") << "agents[0].name";
        QTest::newRow("settings fail") << "settings.theme" << QByteArray(R"("neon")") << "settings.theme";
        QTest::newRow("local as text") << "local" << QByteArray(R"("true")") << "local";
        QTest::newRow("backend none") << "workspace.backend.state" << QByteArray(R"("none")") << QString();
        // The word in JSON for the absent state is none. The enumerator's own name is refused, as
        // is a different capitalisation in the next row.
        QTest::newRow("backend case name")
            << "workspace.backend.state" << QByteArray(R"("absent")") << "workspace.backend.state";
        QTest::newRow("backend capitalised")
            << "workspace.backend.state" << QByteArray(R"("Running")") << "workspace.backend.state";
        QTest::newRow("no backend") << "workspace.backend" << QByteArray() << "workspace.backend";
        QTest::newRow("no workspace url") << "workspace.url" << QByteArray() << "workspace.url";
        QTest::newRow("installed empty") << "installed" << QByteArray("{}") << QString();
        QTest::newRow("installed null flag") << "installed.hermes" << QByteArray("null") << QString();
        QTest::newRow("installed text flag")
            << "installed.codex" << QByteArray(R"("yes")") << "installed.codex";
        // A missing or null channel is accepted, but an unknown word is an error and does not fall
        // back to the default.
        QTest::newRow("update without channel") << "update.channel" << QByteArray() << QString();
        QTest::newRow("update channel null") << "update.channel" << QByteArray("null") << QString();
        QTest::newRow("update channel unknown")
            << "update.channel" << QByteArray(R"("nightly")") << "update.channel";
        // Although latestChannel is optional, a value that is present must match exactly; Beta is
        // not read as absent.
        QTest::newRow("latest channel unknown")
            << "update.latestChannel" << QByteArray(R"("Beta")") << "update.latestChannel";
        QTest::newRow("update without available") << "update.available" << QByteArray() << "update.available";
        QTest::newRow("update without current") << "update.current" << QByteArray() << "update.current";
        // The whole update object may be null, but once it is an object it needs current and
        // available, as the two rows above show.
        QTest::newRow("update null") << "update" << QByteArray("null") << QString();
    }
    void documentDecoding()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, value);
        QFETCH(QString, failedKey);
        auto r = json::read<AppInfo>(patched(fullDocument(), path, value));
        if (failedKey.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().describe()));
        } else {
            // Must precede the next line, since there is an error to read only if the decode
            // failed.
            QVERIFY(!r.ok());
            QCOMPARE(r.error().key, failedKey);
        }
    }

    void defaultsOfUpdateAndInstalled()
    {
        auto update = json::read<UpdateInfo>(jsonValue(R"({"current":"1.0","channel":null,"available":false})"));
        QVERIFY(update.ok());
        // A null channel becomes stable, whereas the missing latestChannel stays empty: one field
        // has a default, the other keeps "not given" apart.
        QCOMPARE(update->channel, UpdateChannel::stable);
        QCOMPARE(update->latestChannel, std::nullopt);

        auto installed = json::read<Installed>(jsonValue(R"({"hermes":null})"));
        QVERIFY(installed.ok());
        QCOMPARE(*installed, Installed());
    }

    // The JSON word and the enumerator name differ for absent, so both directions are pinned:
    // absent is written as none, and reading the text absent gives nullopt. The state down has the
    // same text as its name.
    void backendStateTexts()
    {
        QCOMPARE(json::enumText(BackendStatus::State::absent), u"none"_qs);
        QCOMPARE(json::enumFromText<BackendStatus::State>(u"down"), BackendStatus::State::down);
        QCOMPARE(json::enumFromText<BackendStatus::State>(u"absent"), std::nullopt);
        QCOMPARE((BackendStatus{BackendStatus::State::absent, std::nullopt}).toJson(),
                 (QJsonObject{{"state", "none"}}));
    }

    void commitFileChanges_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<CommitFile::Change>("change");
        QTest::newRow("A") << "A" << CommitFile::Change::added;
        QTest::newRow("D") << "D" << CommitFile::Change::removed;
        QTest::newRow("R") << "R" << CommitFile::Change::renamed;
        QTest::newRow("M") << "M" << CommitFile::Change::modified;
        QTest::newRow("lower-case a") << "a" << CommitFile::Change::modified;
        // The status is matched as a whole, case-sensitive letter. R100 begins with R but is still
        // modified, the result for whatever is not exactly A, D or R.
        QTest::newRow("R100") << "R100" << CommitFile::Change::modified;
        QTest::newRow("empty") << "" << CommitFile::Change::modified;
    }
    void commitFileChanges()
    {
        QFETCH(QString, status);
        QFETCH(CommitFile::Change, change);
        QCOMPARE((CommitFile{status, u"index.html"_qs}).change(), change);
    }

    // The type column picks the record to decode in otherRecords(), which lets three unrelated
    // records share one table.
    void otherRecords_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failedKey"); // empty: decodes
        // An empty status is accepted, since it is plain text; the path key, by contrast, must be
        // there.
        QTest::newRow("commit") << QByteArray("commit") << QByteArray(R"({"hash":"h","author":"a","date":"d",
            "subject":"s","files":[{"status":"A","path":"p"},{"status":"","path":"q"}]})") << QString();
        QTest::newRow("commit without subject") << QByteArray("commit")
                                                << QByteArray(R"({"hash":"h","author":"a","date":"d","files":[]})")
                                                << "subject";
        QTest::newRow("commit file without path")
            << QByteArray("commit")
            << QByteArray(R"({"hash":"h","author":"a","date":"d","subject":"s","files":[{"status":"A"}]})")
            << "files[0].path";
        QTest::newRow("notice without ids") << QByteArray("notice")
                                            << QByteArray(R"({"title":"t","body":"b","kind":"question"})")
                                            << QString();
        QTest::newRow("notice without kind") << QByteArray("notice") << QByteArray(R"({"title":"t","body":"b"})")
                                             << "kind";
        QTest::newRow("logs, empty lists") << QByteArray("logs")
                                           << QByteArray(R"({"backend":{"state":"none"},"logs":[],"pageErrors":[]})")
                                           << QString();
        QTest::newRow("logs without pageErrors")
            << QByteArray("logs") << QByteArray(R"({"backend":{"state":"down"},"logs":["x"]})") << "pageErrors";
        QTest::newRow("page error without at")
            << QByteArray("logs")
            << QByteArray(R"({"backend":{"state":"down"},"logs":[],"pageErrors":[{"message":"m"}]})")
            << "pageErrors[0].at";
        QTest::newRow("log line not text") << QByteArray("logs")
                                           << QByteArray(R"({"backend":{"state":"down"},"logs":[3],"pageErrors":[]})")
                                           << "logs[0]";
    }
    void otherRecords()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, text);
        QFETCH(QString, failedKey);
        const QJsonValue value = jsonValue(text);
        // Collects the error from whichever branch runs, so the result types, which differ, can
        // share the checks at the end.
        std::optional<json::DecodeError> error;
        if (type == "commit") {
            auto r = json::read<Commit>(value);
            if (!r)
                error = r.error();
            else
                QCOMPARE(*json::read<Commit>(r->toJson()), *r);
        } else if (type == "notice") {
            auto r = json::read<ServerNotice>(value);
            if (!r)
                error = r.error();
            else
                QCOMPARE(*json::read<ServerNotice>(r->toJson()), *r);
        } else {
            // Takes any type word other than commit and notice, so a misspelt type in a new row
            // would be decoded as logs. Unlike the other two branches, it does not write the
            // record back.
            auto r = json::read<WorkspaceLogs>(value);
            if (!r)
                error = r.error();
        }
        if (failedKey.isEmpty()) {
            QVERIFY2(!error, qPrintable(error ? error->describe() : QString()));
        } else {
            QVERIFY(error);
            QCOMPARE(error->key, failedKey);
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc include after this line is needed, and
// it must carry the name of the source file.
OSTREL_TEST_GUILESS_MAIN(TestServerState)
#include "tst_server_state.moc"
