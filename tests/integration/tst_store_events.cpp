// Every event the server sends, through a live stream from the fake server
// into a connected store: what each one changes, and that a payload which
// does not decode changes nothing.

#include <QAbstractItemModelTester>
#include <QTest>

#include "store/AgentListModel.h"
#include "store/MessageListModel.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Summary = QMap<QString, QString>;

// What the events can change, one text per aspect.
Summary summarize(const OstrelStore& store, const FakeNeighbours& neighbours)
{
    // Each aspect is stored as text under its own key, so a test row names just the aspects its
    // event changes. The final comparison covers the whole map, which means an unexpected side
    // effect on some other aspect also fails the row.
    Summary s;
    QStringList agents;
    // An agent whose name equals its id prints as the id alone, so the default agents read
    // "a1,a2", while a1 renamed to Ada reads "a1:Ada". The list keeps the store's order, because
    // the order is itself under test.
    for (const Agent& a : store.agents())
        agents.append(a.name == a.id ? a.id : a.id + u':' + a.name);
    s["agents"] = agents.join(u',');
    s["lead"] = store.leadAgentID().value_or(QString());
    s["sel"] = store.chats()->selectedID().value_or(QString());
    // Sorting gives the same text whatever order the container iterates in. The same is done for
    // the chats with older messages below.
    QStringList unread(store.chats()->unread().begin(), store.chats()->unread().end());
    unread.sort();
    s["unread"] = unread.join(u',');
    QStringList more(store.chats()->olderOnServer().begin(), store.chats()->olderOnServer().end());
    more.sort();
    s["more"] = more.join(u',');
    // "-" means that no thread is held, while a thread without messages gives empty text. That
    // separates removing the agent ("a1=-") from clearing its chat ("a1=").
    if (!store.chats()->hasThread("a1")) {
        s["a1"] = QStringLiteral("-");
    } else {
        QStringList rows;
        // Rows follow the thread's own order, so a wrongly placed insert shows up. Activity and
        // parts appear as counts only: one activity entry on m1 gives "m1:hello[act1]".
        for (const Message& m : store.chats()->threadMessages("a1")) {
            QString row = m.id + u':' + m.text;
            if (!m.activity.isEmpty())
                row += QStringLiteral("[act%1]").arg(m.activity.size());
            if (!m.parts.isEmpty())
                row += QStringLiteral("[parts%1]").arg(m.parts.size());
            rows.append(row);
        }
        s["a1"] = rows.join(u',');
    }
    s["commit"] = store.server()->latestCommit() ? store.server()->latestCommit()->hash : QString();
    s["backend"] = store.server()->workspace() ? json::enumText(store.server()->workspace()->backend.state) : QStringLiteral("-");
    s["update"] = store.server()->update() ? store.server()->update()->current : QString();
    s["health"] = store.server()->health() ? QStringLiteral("set") : QString();
    s["push"] = store.server()->push() ? (store.server()->push()->previews ? QStringLiteral("true") : QStringLiteral("false")) : QString();
    // Boot and seq are optional inside a report, so "-" and -1 fill in for them. A report with
    // boot b1 and seq 3 reads "b1/3"; having no report at all reads as empty text.
    s["usage"] = store.server()->usageReport() ? QStringLiteral("%1/%2").arg(store.server()->usageReport()->boot.value_or("-"))
                                           .arg(store.server()->usageReport()->seq.value_or(-1))
                                     : QString();
    s["looks"] = neighbours.looksStarted.join(u',');
    // The sentinel is the end marker that events() sends after the event under test. It is dropped
    // here so that it never counts as a change.
    QStringList cancelled = neighbours.looksCancelled;
    cancelled.removeAll(QStringLiteral("sentinel"));
    s["cancelled"] = cancelled.join(u',');
    s["notices"] = neighbours.notices.join(u',');
    s["theme"] = json::enumText(store.server()->settings().theme);
    return s;
}

// Starts from the default settings in full, so the theme is the only thing that differs between
// the row that must apply ("forest") and the row that must be refused ("neon"). A refusal
// therefore comes from the theme, not from a missing field.
QByteArray settingsWithTheme(const QString& theme)
{
    QJsonObject settings = ServerSettings{}.toJson();
    settings["theme"] = theme;
    return bytes(settings);
}

} // namespace

// Data-driven: events_data() lists one event per row with the changes it should cause, and
// events() plays each row against a fresh server and store, so no row depends on what an earlier
// one left behind.
class TestStoreEvents : public QObject {
    Q_OBJECT

private slots:
    void events_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("id"); // -1: the event has none
        QTest::addColumn<QString>("changes"); // "aspect=value" joined by ";"

        // The id is the last parameter so that most rows can leave it out, but it is streamed
        // before the changes because the values must follow the order in which the columns were
        // added.
        auto row = [](const char* title, const char* name, const QByteArray& data, const char* changes,
                      qint64 id = -1) {
            QTest::newRow(title) << QString::fromUtf8(name) << data << id << QString::fromUtf8(changes);
        };

        // Agents and the lead.
        row("agent.upsert appends", "agent.upsert", bytes(agentJson("a3")), "agents=a1,a2,a3");
        row("agent.upsert replaces in place", "agent.upsert", bytes(agentJson("a1", "Ada")), "agents=a1:Ada,a2");
        row("agent.remove", "agent.remove", R"({"id":"a2"})", "agents=a1");
        // Removing the selected agent touches four aspects: the agent goes, the selection moves to
        // the remaining a2, the a1 thread is dropped, and a1 leaves the set of chats with older
        // messages.
        row("agent.remove of the selected agent", "agent.remove", R"({"id":"a1"})", "agents=a2;sel=a2;a1=-;more=");
        row("agents.order", "agents.order", R"({"ids":["a2","a1"]})", "agents=a2,a1");
        // The second a2 is ignored; an agent must not end up in the list twice.
        row("agents.order naming an agent twice", "agents.order", R"({"ids":["a2","a1","a2"]})", "agents=a2,a1");
        // The unknown x is skipped, and a1, which the order leaves out, is kept behind the agents
        // it names. An order event can neither add nor remove agents.
        row("agents.order with strangers and gaps", "agents.order", R"({"ids":["x","a2"]})", "agents=a2,a1");
        row("lead", "lead", R"({"leadAgentId":"a2"})", "lead=a2");
        row("lead cleared by an empty object", "lead", "{}", "lead=");
        row("lead cleared by null", "lead", R"({"leadAgentId":null})", "lead=");
        row("settings", "settings", settingsWithTheme("forest"), "theme=forest");

        // Messages of the loaded chat (a1 holds m1 and m3; its page was current up to event 10).
        row("message.upsert inserts in seq order", "message.upsert", bytes(messageJson("m2", "a1", 2, "b")),
            "a1=m1:hello,m2:b,m3:c");
        row("message.upsert replaces", "message.upsert", bytes(messageJson("m1", "a1", 1, "hi")), "a1=m1:hi,m3:c");
        row("message.upsert for a chat not loaded marks it unread", "message.upsert",
            bytes(messageJson("m9", "a2", 1, "yo")), "unread=a2");
        row("message.changed", "message.changed", bytes(messageJson("m3", "a1", 3, "changed")),
            "a1=m1:hello,m3:changed");
        // Unlike an upsert, a change never inserts: m7 is not in the thread, so nothing happens.
        row("message.changed of an unknown message", "message.changed", bytes(messageJson("m7", "a1", 7, "x")), "");
        row("message.delta", "message.delta", R"({"id":"m1","agentId":"a1","delta":" there"})",
            "a1=m1:hello there,m3:c");
        // The page was current up to event 10, so a delta with id 10 is already part of the loaded
        // text. Applying it again would turn "hello" into "hello!" by mistake.
        row("message.delta already in the page", "message.delta", R"({"id":"m1","agentId":"a1","delta":"!"})", "",
            10);
        // Id 11 lies past the page's 10, so this text is new and is appended. The delta without an
        // id further up is applied as well.
        row("message.delta newer than the page", "message.delta", R"({"id":"m1","agentId":"a1","delta":"!"})",
            "a1=m1:hello!,m3:c", 11);
        row("message.delta of an unknown message", "message.delta", R"({"id":"m7","agentId":"a1","delta":"!"})", "");
        row("message.activity", "message.activity", R"({"id":"m1","agentId":"a1","activity":{"label":"Reading"}})",
            "a1=m1:hello[act1],m3:c");
        row("message.part", "message.part", R"({"id":"m3","agentId":"a1","part":{"type":"card","id":"c1","at":0}})",
            "a1=m1:hello,m3:c[parts1]");
        row("message.remove", "message.remove", R"({"id":"m1","agentId":"a1"})", "a1=m3:c");
        // Clearing keeps the thread but empties it, and also drops the mark for older messages,
        // since there is nothing left to fetch.
        row("chat.cleared", "chat.cleared", R"({"agentId":"a1"})", "a1=;more=");
        row("chat.cleared of a chat never loaded", "chat.cleared", R"({"agentId":"a2"})", "");

        // Status records and neighbours.
        row("workspace.commit", "workspace.commit",
            R"({"hash":"abc","author":"a","date":"d","subject":"s","files":[]})", "commit=abc");
        row("backend.status", "backend.status", R"({"state":"running"})", "backend=running");
        row("update", "update", R"({"current":"1.5.0","available":false})", "update=1.5.0");
        // The health route answers 500 in events(), so the baseline has no health record and this
        // event alone makes it appear.
        row("health", "health", R"({"devices":[],"types":[]})", "health=set");
        row("push", "push", R"({"previews":false,"devices":[]})", "push=false");
        row("usage", "usage", R"({"boot":"b1","seq":3,"runtimes":[]})", "usage=b1/3");
        row("workspace.look", "workspace.look", R"({"id":"L1","start":"2024-05-01T10:00:00Z"})", "looks=L1");
        row("workspace.look.end", "workspace.look.end", R"({"id":"L1"})", "cancelled=L1");
        row("notify", "notify", R"({"title":"Done","body":"b","kind":"reply"})", "notices=Done");
        // The payload is well formed and names an existing message, so the unknown event name is
        // the only reason to ignore it.
        row("unknown event", "message.bogus", R"({"id":"m1"})", "");

        // Payloads that do not decode change nothing.
        row("bad agent.upsert", "agent.upsert", R"({"id":"a3"})", "");
        row("bad agent.remove", "agent.remove", "{}", "");
        row("bad agents.order", "agents.order", R"({"ids":"a2"})", "");
        // An array is not an object and must leave the lead alone, whereas the empty object above
        // is valid and clears it.
        row("bad lead", "lead", "[]", "");
        row("bad settings", "settings", settingsWithTheme("neon"), "");
        row("bad message.upsert", "message.upsert", R"({"id":"m2","agentId":"a1"})", "");
        row("bad message.changed", "message.changed", "{", "");
        row("bad message.delta", "message.delta", R"({"id":"m1","agentId":"a1"})", "");
        row("bad message.activity", "message.activity", R"({"id":"m1","agentId":"a1","activity":{}})", "");
        // The part has an id but a type the decoder does not know, so the whole event is dropped
        // and m1 gains no part.
        row("bad message.part", "message.part",
            R"({"id":"m1","agentId":"a1","part":{"type":"mystery","id":"p"}})", "");
        row("bad message.remove", "message.remove", R"({"id":"m1"})", "");
        row("bad chat.cleared", "chat.cleared", R"({"agentId":7})", "");
        row("bad workspace.commit", "workspace.commit", R"({"hash":"x"})", "");
        row("bad backend.status", "backend.status", R"({"state":"absent"})", "");
        row("bad update", "update", R"({"available":true})", "");
        row("bad health", "health", R"({"devices":[]})", "");
        row("bad push", "push", R"({"devices":[]})", "");
        row("bad usage", "usage", R"({"seq":1})", "");
        row("bad workspace.look", "workspace.look", R"({"id":"L1"})", "");
        row("bad workspace.look.end", "workspace.look.end", "{}", "");
        row("bad notify", "notify", R"({"title":"T"})", "");
    }

    void events()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(qint64, id);
        QFETCH(QString, changes);

        FakeServer server;
        server.route("GET", "/api/events", FakeReply::eventStream());
        server.route("GET", "/api/state", FakeReply::json(200, bytes(stateJson({"a1", "a2"}, "a1"))));
        // The gap between seq 1 and 3 is where the upsert of m2 has to land. The last two
        // arguments say that older messages remain on the server and that the page includes events
        // up to 10, which the delta rows rely on.
        server.route("GET", "/api/agents/a1/messages",
                     FakeReply::json(200, bytes(pageJson({messageJson("m1", "a1", 1, "hello"),
                                                          messageJson("m3", "a1", 3, "c")},
                                                         true, 10))));
        server.route("GET", "/api/agents/a2/messages", FakeReply::json(200, bytes(pageJson({}))));
        server.route("GET", "/api/health", FakeReply::json(500, "{}")); // a failure leaves the rest
        server.route("GET", "/api/push", FakeReply::json(200, R"({"previews":true,"devices":[]})"));

        StoreRig rig(server.url());
        OstrelStore& store = *rig.store;
        // The testers are attached before the store starts, so they check the model signals of the
        // initial load as well as those of the event. In QtTest mode a broken model rule fails the
        // running row.
        QAbstractItemModelTester agentsTester(store.agentList(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester threadTester(store.chats()->thread("a1"),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        store.start();
        // The baseline must be taken after the initial load, or late replies would look like
        // changes made by the event. The plain comparisons that follow do not wait, so the page of
        // a1 has to be in by the time push is set.
        QTRY_VERIFY(store.server()->push());

        Summary expected = summarize(store, rig.neighbours);
        QCOMPARE(expected["a1"], QStringLiteral("m1:hello,m3:c"));
        QCOMPARE(expected["health"], QString());
        // "agents=a2;sel=a2;a1=-;more=" splits into four overrides of the baseline. The key ends
        // at the first "=", the rest is the value, and "more=" sets an empty one. A row that lists
        // no changes skips the loop and expects the baseline untouched.
        for (const QString& change : changes.split(u';', Qt::SkipEmptyParts))
            expected[change.section(u'=', 0, 0)] = change.section(u'=', 1);

        // An id of -1 becomes nullopt, so the event goes out without one; 10 and 11 are passed on
        // as they are.
        server.pushEvent(name.toUtf8(), data, id >= 0 ? std::optional<qint64>(id) : std::nullopt);
        // Events apply in order: once this one is in, the event above is too.
        server.pushEvent("workspace.look.end", R"({"id":"sentinel"})");
        // Waiting for the sentinel matters most for rows that expect no change: without it they
        // would pass before the event had even arrived.
        QTRY_VERIFY(rig.neighbours.looksCancelled.contains(QStringLiteral("sentinel")));

        QCOMPARE(summarize(store, rig.neighbours), expected);
        store.stop();
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStoreEvents)
#include "tst_store_events.moc"
