// How endpoint functions read what the server answers: the keys their reply
// objects require, what they give back from them, and the server's failures.
// Also the two requests that do their own checking before anything is sent
// or made: the background picture's size and the address of a file picture.

#include <functional>

#include <QTest>

#include "api/OstrelClient.h"
#include "support/Await.h"
#include "support/FakeServer.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Rows put this after "error: " and replies() compares whole strings, so a change to the app's
// wording must be made here too.
const QString kNotUnderstood = QStringLiteral(
    "Ostrel sent an answer this app does not understand. The app and the server may be different versions.");

using Read = std::function<QCoro::Task<QString>(const OstrelClient&)>;

// The result as one line: what the caller got, or "error: " and the sentence.
template <class T, class Show>
QCoro::Task<QString> outcome(ApiTask<T> task, Show show)
{
    // The task and show are by-value parameters, so both live in this coroutine's frame until the
    // answer is in.
    auto result = co_await std::move(task);
    if (!result) {
        // The code goes in brackets only when there is one. A row that expects just the sentence
        // therefore also proves that the error carried no code.
        const OstrelError& e = result.error();
        co_return QStringLiteral("error: ") + e.message + (e.code ? QStringLiteral(" [%1]").arg(*e.code) : QString());
    }
    // show runs only on a reply that was accepted. Rows that expect an error can return an empty
    // string here: if the reply were wrongly accepted, the line would be "" and the compare would
    // fail.
    co_return show(*result);
}

// An Ignored reply has nothing to show, so the word only says that the call succeeded.
QString done(const Ignored&)
{
    return QStringLiteral("done");
}

// A message that reads without error. Rows paste it into larger bodies, so it must stay one
// complete JSON object with no comma after it.
const QByteArray kMessage = R"({"id":"m1","seq":1,"agentId":"a1","role":"user","text":"hi","status":"done",)"
                            R"("createdAt":"2025-01-02T03:04:05Z"})";
// The empty config and runsOn objects are enough for an agent to be read; the row for a new agent
// with its check relies on that.
const QByteArray kAgentJson = R"({"id":"a1","name":"Ada","kind":"codex","config":{},"color":"ff8800","busy":false,)"
                          R"("state":"idle","runsOn":{},"createdAt":"2025-01-02T03:04:05Z"})";
const QByteArray kCheck = R"({"ok":true,"detail":"Ready.","models":[]})";
// The runtime row shows name and installed from this, which gives "Codex 1.2".
const QByteArray kRuntime = R"({"name":"Codex","program":"codex","installed":"1.2","available":false,)"
                            R"("checkedAt":"2025-01-02T03:04:05Z"})";
const QByteArray kPush = R"({"previews":true,"devices":[]})";

// One reply and what the caller should make of it. The method and target say where the fake server
// answers; replies() does not look at the request the client sent, so a row proves nothing about
// its body.
struct Case {
    const char* name;
    Read read;
    QByteArray method;
    QByteArray target;
    int status;
    // Left empty, the server sends a reply with no body at all, which is a different case from
    // "{}".
    QByteArray body;
    QString expected;
};

// Both replies_data() and replies() go through this one list, so an index made by the first still
// means the same row in the second.
const QList<Case>& cases()
{
    using C = const OstrelClient&;
    // Built on the first call, not at program start. The rows copy kMessage and the other
    // constants above into their bodies, and those are set by then.
    static const QList<Case> rows = {
        {"message page",
         [](C c) {
             // value(0) gives a default message when the list is empty, and -1 stands for a
             // missing event. A reply read wrongly thus shows up as a different line instead of a
             // crash.
             return outcome(c.fetchMessages("a1", {}, {}), [](const MessagePage& p) {
                 return QStringLiteral("%1 %2 more=%3 event=%4")
                     .arg(p.messages.size())
                     .arg(p.messages.value(0).id)
                     .arg(p.more)
                     .arg(p.event.value_or(-1));
             });
         },
         "GET", "/api/agents/a1/messages", 200, R"({"messages":[)" + kMessage + R"(],"more":true,"event":12})",
         "1 m1 more=1 event=12"},
        {"search matches keep their order",
         [](C c) {
             // The matches come with the higher seq first. Sorting them by seq would give
             // "m2@2,m9@9" and fail the row.
             return outcome(c.searchMessages("a1", "x"), [](const QList<SearchMatch>& matches) {
                 QStringList ids;
                 for (const SearchMatch& m : matches)
                     ids << QStringLiteral("%1@%2").arg(m.id).arg(m.seq);
                 return ids.join(u',');
             });
         },
         "GET", "/api/agents/a1/search?q=x", 200, R"({"matches":[{"id":"m9","seq":9},{"id":"m2","seq":2}]})",
         "m9@9,m2@2"},
        {"search without matches",
         [](C c) { return outcome(c.searchMessages("a1", "x"), [](const QList<SearchMatch>&) { return QString(); }); },
         "GET", "/api/agents/a1/search?q=x", 200, "{}", "error: " + kNotUnderstood},
        {"cancel gives the cancelled message",
         [](C c) { return outcome(c.cancelMessage("m1", true), [](const Message& m) { return m.id; }); }, "POST",
         "/api/messages/m1/cancel", 200, R"({"message":)" + kMessage + "}", "m1"},
        {"cancel without message",
         [](C c) { return outcome(c.cancelMessage("m1", false), [](const Message& m) { return m.id; }); }, "POST",
         "/api/messages/m1/cancel", 200, R"({"ok":true})", "error: " + kNotUnderstood},
        {"prompt answer gives the part",
         [](C c) {
             // The reply's part is shown with its place: id c1 and at 3 become "c1@3". The reply
             // holds only the part, not the whole message.
             return outcome(c.answerPrompt("m1", "p1", std::nullopt),
                            [](const PlacedPart& p) { return QStringLiteral("%1@%2").arg(p.id()).arg(p.at); });
         },
         "POST", "/api/messages/m1/prompts/p1", 200, R"({"part":{"type":"code","id":"c1","code":"x","at":3}})",
         "c1@3"},
        {"ignored reply with an empty object", [](C c) { return outcome(c.resendMessage("m1"), done); }, "POST",
         "/api/messages/m1/resend", 200, "{}", "done"},
        {"ignored reply with no body", [](C c) { return outcome(c.resendMessage("m1"), done); }, "POST",
         "/api/messages/m1/resend", 204, "", "error: " + kNotUnderstood},
        {"ignored delete with no body", [](C c) { return outcome(c.deleteAgent("a1"), done); }, "DELETE",
         "/api/agents/a1", 204, "", "error: " + kNotUnderstood},
        {"server failure with a code", [](C c) { return outcome(c.deleteAttachment("f1"), done); }, "DELETE",
         "/api/attachments/f1", 404, R"({"error":"No such attachment.","code":"not-found"})",
         "error: No such attachment. [not-found]"},
        {"new agent with its check",
         [](C c) {
             // The two-string arg() fills %1 and %2 in one pass, so a percent sign in the id could
             // not be taken for a later placeholder. The check's ok then prints as 1.
             return outcome(c.createAgent(AgentDraft{}), [](const NewAgent& n) {
                 return QStringLiteral("%1 %2 %3").arg(n.agent.id, n.check.detail).arg(n.check.ok);
             });
         },
         "POST", "/api/agents", 200, R"({"agent":)" + kAgentJson + R"(,"check":)" + kCheck + "}", "a1 Ready. 1"},
        {"new agent without check",
         [](C c) { return outcome(c.createAgent(AgentDraft{}), [](const NewAgent& n) { return n.agent.id; }); },
         "POST", "/api/agents", 200, R"({"agent":)" + kAgentJson + "}", "error: " + kNotUnderstood},
        {"runtime",
         [](C c) {
             // There are two ways to have no runtime here: an empty optional is a good answer that
             // prints "none", while a reply that can't be read becomes an error in outcome() and
             // never reaches this lambda.
             return outcome(c.fetchRuntime("a1", false), [](const std::optional<RuntimeVersion>& v) {
                 return v ? v->name + u' ' + v->installed.value_or(QString()) : QStringLiteral("none");
             });
         },
         "GET", "/api/agents/a1/runtime", 200, R"({"runtime":)" + kRuntime + "}", "Codex 1.2"},
        {"runtime missing",
         [](C c) {
             // A reply without the runtime key is accepted and means there is none, unlike the
             // missing keys in the search, cancel and secrets rows.
             return outcome(c.fetchRuntime("a1", false), [](const std::optional<RuntimeVersion>& v) {
                 return v ? v->name : QStringLiteral("none");
             });
         },
         "GET", "/api/agents/a1/runtime", 200, "{}", "none"},
        {"runtime null",
         [](C c) {
             // An explicit null counts the same as a missing key.
             return outcome(c.fetchRuntime("a1", false), [](const std::optional<RuntimeVersion>& v) {
                 return v ? v->name : QStringLiteral("none");
             });
         },
         "GET", "/api/agents/a1/runtime", 200, R"({"runtime":null})", "none"},
        {"runtime without a required key",
         [](C c) {
             // Once the runtime is an object it has to be complete. With only a name in it the
             // whole reply is refused, not turned into "none".
             return outcome(c.fetchRuntime("a1", false), [](const std::optional<RuntimeVersion>& v) {
                 return v ? v->name : QStringLiteral("none");
             });
         },
         "GET", "/api/agents/a1/runtime", 200, R"({"runtime":{"name":"Codex"}})", "error: " + kNotUnderstood},
        {"settings with only a theme take the defaults",
         [](C c) {
             // The reply names only the theme. Comparing with a default-built ServerSettings
             // checks every field that its == looks at, so a default that differs between reading
             // and building shows up as "other".
             return outcome(c.setTheme(ThemeName::plum), [](const ServerSettings& s) {
                 ServerSettings expected;
                 expected.theme = ThemeName::plum;
                 return s == expected ? QStringLiteral("plum, defaults") : QStringLiteral("other");
             });
         },
         "PATCH", "/api/settings", 200, R"({"theme":"plum"})", "plum, defaults"},
        {"settings without a theme",
         [](C c) { return outcome(c.setWrapCode(true), [](const ServerSettings&) { return QString(); }); }, "PATCH",
         "/api/settings", 200, R"({"wrapCode":true})", "error: " + kNotUnderstood},
        {"secret list without secrets",
         [](C c) { return outcome(c.fetchSecrets(), [](const QList<SecretInfo>&) { return QString(); }); }, "GET",
         "/api/secrets", 200, R"({"names":[]})", "error: " + kNotUnderstood},
        {"Health data removal with no body",
         [](C c) { return outcome(c.deleteHealthData(), [](const HealthStatus&) { return QString(); }); }, "DELETE",
         "/api/health", 200, "", "error: " + kNotUnderstood},
        {"test push",
         [](C c) {
             // The reply carries both the results and the push status, and the line takes
             // something from each: one result, its detail, and previews as 1.
             return outcome(c.sendTestPush(), [](const PushTestReply& r) {
                 return QStringLiteral("%1 %2 %3")
                     .arg(r.results.size())
                     .arg(r.results.value(0).detail)
                     .arg(r.status.previews);
             });
         },
         "POST", "/api/push/test", 200,
         R"({"results":[{"device":"Mac","ok":true,"detail":"Sent."}],"status":)" + kPush + "}", "1 Sent. 1"},
        {"file kinds",
         [](C c) {
             // QMap walks its keys in sorted order, so the line does not depend on the order in
             // the reply. The path c was asked about but has no entry in the answer; it is simply
             // absent from the map, not an error.
             return outcome(c.checkFiles({"a", "b", "c"}), [](const QMap<QString, RelativeFilesKind>& kinds) {
                 QStringList out;
                 for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
                     out << it.key() + u'=' + json::enumText(it.value());
                 return out.join(u',');
             });
         },
         "POST", "/api/files/check", 200, R"({"files":{"a":{"kind":"file"},"b":{"kind":"directory"}}})",
         "a=file,b=directory"},
        {"file kinds empty",
         [](C c) {
             // An empty files object is a proper answer with no kinds in it.
             return outcome(c.checkFiles({}), [](const QMap<QString, RelativeFilesKind>& kinds) {
                 return QString::number(kinds.size());
             });
         },
         "POST", "/api/files/check", 200, R"({"files":{}})", "0"},
        {"file kind unknown",
         [](C c) {
             // One kind the app does not know refuses the whole reply. Skipping just that entry
             // would print 1, for the path a.
             return outcome(c.checkFiles({"a", "b"}), [](const QMap<QString, RelativeFilesKind>& kinds) {
                 return QString::number(kinds.size());
             });
         },
         "POST", "/api/files/check", 200, R"({"files":{"a":{"kind":"file"},"b":{"kind":"folder"}}})",
         "error: " + kNotUnderstood},
        {"previewable files",
         [](C c) {
             // The bar keeps the two lists apart, so a path that ended up in the wrong list would
             // change the line.
             return outcome(c.fetchPreviewableFiles("m1", {"a.png", "b.txt"}), [](const RelativeFilesPreviewable& p) {
                 return p.checked.join(u',') + u'|' + p.previewable.join(u',');
             });
         },
         "POST", "/api/files/previewable", 200, R"({"checked":["a.png","b.txt"],"previewable":["a.png"]})",
         "a.png,b.txt|a.png"},
        {"version diff",
         [](C c) { return outcome(c.fetchWorkspaceVersion("abc"), [](const QString& diff) { return diff; }); }, "GET",
         "/api/workspace/versions/abc", 200, R"({"diff":"+ added"})", "+ added"},
        {"version without diff",
         [](C c) { return outcome(c.fetchWorkspaceVersion("abc"), [](const QString& diff) { return diff; }); }, "GET",
         "/api/workspace/versions/abc", 200, R"({"patch":"+ added"})", "error: " + kNotUnderstood},
        {"history",
         [](C c) {
             // first() must not be called on an empty list. An empty history gives "" instead,
             // which fails the row without a crash.
             return outcome(c.fetchWorkspaceHistory(), [](const QList<Commit>& commits) {
                 return commits.isEmpty() ? QString() : commits.first().hash;
             });
         },
         "GET", "/api/workspace/history", 200,
         R"({"commits":[{"hash":"abc","author":"Ada","date":"2025-01-02T03:04:05Z","subject":"Add","files":[]}]})",
         "abc"},
    };
    return rows;
}

} // namespace

// Qt Test runs each test slot once per row of its _data slot. Every run makes its own client, and
// its own server where one is needed, so no request or reply carries over between rows.
class TestEndpointReplies : public QObject {
    Q_OBJECT
private slots:
    void replies_data()
    {
        // The column holds an index because a Case is not a type Qt Test can store in a table as
        // it stands. The type here and the one in QFETCH must stay the same.
        QTest::addColumn<int>("row");
        for (qsizetype i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << int(i);
    }

    void replies()
    {
        QFETCH(int, row);
        const Case& c = cases().at(row);
        FakeServer server;
        // An empty body must go through FakeReply::empty, so the rows for no body cover both a 204
        // and a 200 with nothing in it.
        server.route(c.method, c.target,
                     c.body.isEmpty() ? FakeReply::empty(c.status) : FakeReply::json(c.status, c.body));
        OstrelClient client(server.url());

        // This optional belongs to the waiting, not to the reply: failures of the call are already
        // text inside it. It has to be checked before it is read below.
        const std::optional<QString> got = awaitTask(c.read(client));
        QVERIFY(got.has_value());
        QCOMPARE(*got, c.expected);
    }

    // Up to 10 MiB goes out byte for byte; empty or larger never leaves.
    void backgroundSize_data()
    {
        // Qt Test checks each value's type against its column, which is why the rows spell out
        // qsizetype.
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("sent");
        // The limit itself is allowed: 10 * 1024 * 1024 is 10485760 bytes and goes out, 10485761
        // does not.
        QTest::newRow("empty") << qsizetype(0) << false;
        QTest::newRow("exactly 10 MiB") << qsizetype(10 * 1024 * 1024) << true;
        QTest::newRow("one byte more") << qsizetype(10 * 1024 * 1024 + 1) << false;
    }

    void backgroundSize()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, sent);
        FakeServer server;
        // The route is there for the refused sizes too, so a refusal can't be put down to a server
        // with no answer.
        server.route("PUT", "/api/settings/background", FakeReply::json(200, R"({"theme":"mono"})"));
        OstrelClient client(server.url());
        QByteArray image(size, '\0');
        // Since 7 is odd, the bytes run through all 256 values before they repeat: 0, 7, 14 and so
        // on, with byte 37 wrapping to 3. A block lost, moved or cut short would show in the
        // compare, and zero bytes are covered as well.
        for (qsizetype i = 0; i < size; ++i)
            image[i] = char(i * 7);

        // The wait is set to 30 seconds because one row moves 10 MiB through the server.
        auto result = awaitTask(client.setBackground(image), std::chrono::seconds(30));
        QVERIFY(result.has_value());
        if (!sent) {
            QVERIFY(!result->ok());
            QCOMPARE(result->error().message, QStringLiteral("Choose an image up to 10 MB."));
            QVERIFY(!result->error().code);
            // Stronger than having no requests: not even a connection was opened, so the size is
            // checked before the network is touched.
            QCOMPARE(server.connectionCount(), 0);
            return;
        }
        QVERIFY(result->ok());
        QCOMPARE(server.requests().size(), 1);
        // The type is a fixed wildcard. The bytes here are no real picture and are still sent, so
        // only the size decides.
        QCOMPARE(server.requests().first().header("Content-Type"), QByteArray("image/*"));
        QVERIFY(server.requests().first().body == image);
    }

    // The picture address keeps only letters, marks and digits of each
    // value, so nothing in a path can end the value or add a parameter.
    void fileImageURL_data()
    {
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query"); // empty: no address

        // Unreserved characters come back decoded: the same address to any server.
        QTest::newRow("plain") << "m-1" << "docs/a b.png" << "message=m-1&path=docs%2Fa%20b.png";
        // Each character that could end the value is escaped: & becomes %26, = %3D, ? %3F, # %23
        // and % itself %25. Left bare, the & would start a second path parameter.
        QTest::newRow("separators") << "m1" << "x&path=y?z#w%.png" << "message=m1&path=x%26path%3Dy%3Fz%23w%25.png";
        // Text outside ASCII is turned into UTF-8 first and each byte escaped, so é gives the two
        // bytes %C3%A9.
        QTest::newRow("letters outside ASCII") << "m1" << "café/日記.png"
                                               << "message=m1&path=caf%C3%A9%2F%E6%97%A5%E8%A8%98.png";
        // Half a surrogate pair has no UTF-8 form, so there is no address at all instead of one
        // with a replacement character in it.
        QTest::newRow("a broken surrogate") << "m1" << QString(QChar(0xD800)) + ".png" << "";
    }

    void fileImageURL()
    {
        QFETCH(QString, messageId);
        QFETCH(QString, path);
        QFETCH(QString, query);
        // No server is started: the address is only put together, nothing is fetched from it.
        OstrelClient client(QUrl(QStringLiteral("http://127.0.0.1:8800")));

        const std::optional<QUrl> url = client.fileImageURL(messageId, path);
        if (query.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        QVERIFY(url.has_value());
        // FullyEncoded is needed because the default form of toString() decodes some escapes, such
        // as %20, and would hide what is really sent.
        QCOMPARE(url->toString(QUrl::FullyEncoded), "http://127.0.0.1:8800/api/files/image?" + query);
    }
};

// The class has Q_OBJECT and is defined in this .cpp, so its moc file has to be included here,
// after the class.
OSTREL_TEST_GUILESS_MAIN(TestEndpointReplies)
#include "tst_endpoints_replies.moc"
