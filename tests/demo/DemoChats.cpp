/*
 * Builds the made-up content of a demo server: four agents with their chats as JSON, a chart
 * picture, an HTML page and the text and steps of a canned reply. agent() and message() make plain
 * objects, withActivity() and withPart() return them with more added, and one function per agent
 * gathers them into the SeedAgent that seedAgents() returns. Messages run from oldest to newest
 * and carry an age in minutes, not a time. Apart from the picture, which is drawn once and kept,
 * everything is built anew on each call. Several figures appear in more than one place and have to
 * be changed together.
 */
#include "DemoChats.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>

namespace ostrel::demo {

namespace {

// Every agent starts idle and not busy; a chat that needs another state overwrites it in the
// finished record, as ada() does. The config stays an empty object unless the caller gives one.
QJsonObject agent(const QString& id, const QString& name, const QString& kind, const QString& color,
                  const QJsonObject& config = {})
{
    return QJsonObject{
        {"id", id},
        {"name", name},
        {"kind", kind},
        {"config", config},
        {"color", color},
        {"busy", false},
        {"state", "idle"},
        {"runsOn", QJsonObject{}},
        {"createdAt", "2026-01-05T09:00:00Z"},
    };
}

// Seeded messages are already complete, hence the fixed "done". A larger minutesAgo means an older
// message, so the numbers must fall from one message to the next within a chat.
QJsonObject message(const QString& role, const QString& text, int minutesAgo)
{
    return QJsonObject{
        {"role", role},
        {"text", text},
        {"status", "done"},
        {"minutesAgo", minutesAgo},
    };
}

// Works on a copy and returns it. A second call would replace the list, unlike withPart(), which
// adds to what is there.
QJsonObject withActivity(QJsonObject m, const QList<std::pair<QString, QString>>& steps)
{
    QJsonArray list;
    for (const auto& [label, detail] : steps)
        list.append(QJsonObject{{"label", label}, {"detail", detail}});
    m.insert("activity", list);
    return m;
}

// Places `part` at the end of the message's text.
QJsonObject withPart(QJsonObject m, QJsonObject part)
{
    part.insert("at", m.value("text").toString().size());
    // A message without parts yields an empty array here, so the first part needs no special case.
    QJsonArray parts = m.value("parts").toArray();
    parts.append(part);
    m.insert("parts", parts);
    return m;
}

QJsonObject option(const QString& id, const QString& label, const QString& description = {},
                   const QString& tone = {})
{
    // Description and tone are left out altogether when empty, rather than sent as empty strings.
    // The "later" option in ada() ends up with just an id and a label.
    QJsonObject o{{"id", id}, {"label", label}};
    if (!description.isEmpty())
        o.insert("description", description);
    if (!tone.isEmpty())
        o.insert("tone", tone);
    return o;
}

// The richest chat: a session note, a table with code, a picture, and an open question. The
// question has to stay the last message, because replyText() sends the reader to the end of this
// chat for it.
SeedAgent ada()
{
    SeedAgent seed{agent("ada", "Ada", "claude-code", "#C8703A"), {}};
    QJsonObject session = message("session",
                                  "Picked up from yesterday: the cache layer is in review and the benchmark "
                                  "script is ready. Next: compare the three policies and pick one.",
                                  190);
    seed.messages.append(session);
    seed.messages.append(message("user", "Can you compare the three cache policies we talked about, with numbers?",
                                 150));

    // The p95 column holds the means of the bars in picturePng(), and workspacePage() repeats the
    // write-through hit rate and p95. The text ends by announcing the chart, since withPart()
    // places the picture right behind it.
    const QString table = QStringLiteral(
        "I ran the benchmark three times for each policy on the same data set.\n\n"
        "| Policy | p50 | p95 | Hit rate |\n"
        "|---|---:|---:|---:|\n"
        "| LRU | 4.1 ms | 12.8 ms | 81 % |\n"
        "| LFU | 3.9 ms | 11.2 ms | 84 % |\n"
        "| Write-through | 3.2 ms | 9.7 ms | 88 % |\n\n"
        "**Write-through** wins on every column, and the change it needs is small:\n\n"
        "```ts\n"
        "export const cache = new Cache({\n"
        "  policy: \"write-through\",\n"
        "  maxEntries: 10_000,\n"
        "  ttlMs: 5 * 60_000,\n"
        "});\n"
        "```\n\n"
        "The p95 latency of each run, lower is better:\n");
    QJsonObject reply = withActivity(message("agent", table, 148), {
                                                                       {"Read", "src/cache/policy.ts"},
                                                                       {"Ran", "npm run bench -- --cache"},
                                                                       {"Wrote", "docs/cache-results.md"},
                                                                   });
    // The size is taken from the real bytes, so it stays right when the drawing changes. It also
    // means that building this chat draws the picture if nothing has asked for it before.
    reply = withPart(reply, QJsonObject{
                                {"type", "media"},
                                {"id", "chart"},
                                {"file", QJsonObject{{"id", kPictureId},
                                                     {"name", "p95-latency.png"},
                                                     {"type", "image/png"},
                                                     {"size", picturePng().size()}}},
                                {"caption", "p95 latency per run: LRU, LFU, write-through"},
                            });
    seed.messages.append(reply);
    seed.messages.append(message("user", "Nice. Let's switch to write-through.", 62));

    QJsonObject ask = withActivity(message("agent", "Before I switch it over, one thing to settle:\n", 61),
                                   {{"Read", "src/cache/store.ts"}});
    // The "open" state marks the question as still waiting for an answer, and it goes together
    // with the agent's "asking" state set below.
    ask = withPart(ask, QJsonObject{
                            {"type", "prompt"},
                            {"id", "switch-over"},
                            {"kind", "question"},
                            {"source", "agent"},
                            {"title", "Switching the cache to write-through"},
                            {"state", "open"},
                            {"questions",
                             QJsonArray{QJsonObject{
                                 {"id", "entries"},
                                 {"question", "What should happen to the entries already cached?"},
                                 {"options",
                                  QJsonArray{
                                      option("keep", "Keep them", "Warm start; old entries expire on their own",
                                             "primary"),
                                      option("drop", "Drop them", "Clean start; a few slow minutes after deploy"),
                                      option("later", "Ask me after the deploy"),
                                  }},
                             }}},
                        });
    seed.messages.append(ask);
    // Replaces the "idle" that agent() put in; "busy" stays false, as the agent waits for the user
    // and does no work.
    seed.record.insert("state", "asking");
    return seed;
}

// Shows a reply with two parts, a code block and a card, and a message that comes from another
// agent instead of the user.
SeedAgent kit()
{
    SeedAgent seed{agent("kit", "Kit", "codex", "#3A7BC8"), {}};
    seed.messages.append(message("user", "The login form test is flaky on CI. Can you find out why?", 300));
    QJsonObject reply = withActivity(
        message("agent",
                "Found it: the test clicks **Sign in** before the form has loaded its settings, so about one run "
                "in twenty types into a field that is about to be replaced.\n\n"
                "The fix waits for the form to say it is ready:\n",
                296),
        {
            {"Searched", "\"Sign in\" in tests/"},
            {"Read", "tests/login.spec.ts"},
            {"Ran", "npx playwright test login --repeat-each 50"},
            {"Edited", "tests/login.spec.ts"},
        });
    reply = withPart(reply, QJsonObject{
                                {"type", "code"},
                                {"id", "fix"},
                                {"language", "ts"},
                                {"title", "tests/login.spec.ts"},
                                {"code", "await page.goto(\"/login\");\n"
                                         "await expect(page.getByTestId(\"login-form\")).toHaveAttribute(\"data-ready\", \"true\");\n"
                                         "await page.getByLabel(\"Email\").fill(user.email);\n"
                                         "await page.getByRole(\"button\", { name: \"Sign in\" }).click();"},
                            });
    // The text has not changed since the code part was added, so both parts carry the same offset.
    // Only their order in the array puts the card after the code.
    reply = withPart(reply, QJsonObject{
                                {"type", "card"},
                                {"id", "run"},
                                {"title", "50 runs in a row"},
                                {"tone", "success"},
                                {"fields", QJsonArray{
                                               QJsonObject{{"label", "Passed"}, {"value", "50 of 50"}},
                                               QJsonObject{{"label", "Time"}, {"value", "4 min 12 s"}},
                                           }},
                            });
    seed.messages.append(reply);
    QJsonObject peer = message("peer", "While you are in there, could you also look at the sign-up test? It "
                                       "failed twice this week.", 120);
    // Must be the id of another seeded agent, here the one made in ada(); renaming that id means
    // changing it here too.
    peer.insert("fromAgentId", "ada");
    seed.messages.append(peer);
    seed.messages.append(withActivity(
        message("agent", "Same cause, same fix. Both tests now wait for `data-ready`; I pushed them together.", 118),
        {{"Edited", "tests/signup.spec.ts"}}));
    return seed;
}

// The one agent with a model configuration of its own. At 1500 minutes, or 25 hours, its chat
// dates from the day before.
SeedAgent scout()
{
    const QJsonObject config{
        {"baseUrl", "http://127.0.0.1:11434/v1"},
        {"model", "local-8b"},
        {"modelLabel", "Local 8B"},
    };
    SeedAgent seed{agent("scout", "Scout", "openai", "#4E9A5B", config), {}};
    seed.messages.append(message("user", "What did people ask for most in last month's feedback?", 1500));
    seed.messages.append(message(
        "agent",
        "## Top requests\n\n"
        "1. **Offline mode**: 41 mentions, mostly from people on trains.\n"
        "2. **Keyboard shortcuts** for every menu item: 27 mentions.\n"
        "3. **Export to PDF**: 19 mentions.\n\n"
        "> \"I'd use it every day if it worked without a connection.\"\n\n"
        "Offline mode also came up in three support tickets, so it is probably the one to start with.",
        1498));
    return seed;
}

// A chat without any user message: the agent's whole text is the output of its command. The code
// fence keeps the line breaks and the column spacing, which Markdown would otherwise fold. The
// command in the config and the one echoed in the output should stay the same.
SeedAgent nightly()
{
    SeedAgent seed{agent("nightly", "Nightly", "command", "#8A5BB5",
                         QJsonObject{{"command", "scripts/test --fast"}}),
                   {}};
    seed.messages.append(message("agent",
                                 "```\n"
                                 "$ scripts/test --fast\n"
                                 "Test project build\n"
                                 "      Start   1: tst_cache\n"
                                 "1/142 Test   #1: tst_cache ........   Passed    0.21 sec\n"
                                 "...\n"
                                 "100% tests passed, 0 tests failed out of 142\n"
                                 "```",
                                 540));
    return seed;
}

} // namespace

// The list order is fixed here. Each call builds new records and messages, so a caller may change
// its copy freely.
QList<SeedAgent> seedAgents()
{
    return {ada(), kit(), scout(), nightly()};
}

QByteArray picturePng()
{
    // A bar chart of six runs of three policies, drawn without text so it
    // needs no fonts.
    static const QByteArray png = [] {
        // Drawn by the first call and kept for the life of the process; initialisation of a local
        // static is thread-safe, and later calls return the same bytes.
        QImage image(720, 360, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so the background must be filled before anything is
        // drawn.
        image.fill(QColor("#FBFAF7"));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The plot spans x 48 to 696 and y 24 to 320, leaving margins inside the 720 by 360 image.
        const QRectF plot(48, 24, 648, 296);
        p.setPen(QPen(QColor("#E4E0D8"), 1));
        // Five lines make four equal steps, at y 320, 246, 172, 98 and 24. With the full height
        // standing for 16 ms, each step is 4 ms.
        for (int i = 0; i <= 4; ++i) {
            const qreal y = plot.bottom() - plot.height() * i / 4;
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        // Colours and data rows share one order, LRU, LFU, write-through, which is also the order
        // in the picture's caption in ada().
        const QList<QColor> colours{QColor("#D98B5F"), QColor("#6A9BD8"), QColor("#5BAA6A")};
        // One row per policy, one column per run. The row means are 12.8, about 11.2 and 9.65,
        // which the table in ada() shows as 12.8, 11.2 and 9.7.
        const QList<QList<qreal>> p95{
            {12.4, 13.1, 12.9, 12.2, 13.4, 12.8},
            {11.0, 11.6, 11.1, 10.9, 11.5, 11.2},
            {9.5, 9.9, 9.6, 9.8, 9.4, 9.7},
        };
        // Each run gets 648 / 6 = 108 pixels and each bar 108 / 4.5 = 24. Within a group the bars
        // start at 18, 46 and 74 and the last ends at 98, so a gap remains before the next group.
        const qreal group = plot.width() / 6;
        const qreal bar = group / 4.5;
        for (int run = 0; run < 6; ++run) {
            for (int s = 0; s < 3; ++s) {
                // Scales so that 16 ms fills the plot: 12.4 ms becomes 296 * 12.4 / 16 = 229.4
                // pixels. A value above 16 would stick out at the top.
                const qreal h = plot.height() * p95[s][run] / 16;
                const QRectF r(plot.left() + run * group + bar * 0.75 + s * (bar + 4), plot.bottom() - h, bar, h);
                QPainterPath path;
                path.addRoundedRect(r, 4, 4);
                p.fillPath(path, colours[s]);
            }
        }
        // The base line comes after the bars so that it runs across their feet instead of being
        // covered by them.
        p.setPen(QPen(QColor("#8C877D"), 2));
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
        // Finishes painting before the image is read for saving; otherwise the painter would stay
        // active until the lambda returns.
        p.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        // The format has to be named, as a buffer has no file name to infer it from.
        image.save(&buffer, "PNG");
        return out;
    }();
    return png;
}

// The page is self-contained, with its style inline and no script or outside resource, so serving
// these bytes is enough. The hit rate and latency repeat the write-through row in ada(), and the
// 142 tests match the output in nightly().
QByteArray workspacePage()
{
    return QByteArrayLiteral(R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Demo Workspace</title>
<style>
  body { font: 15px/1.5 system-ui, sans-serif; margin: 0; padding: 32px; background: #f6f4ef; color: #2b2925; }
  h1 { font-size: 22px; margin: 0 0 4px; }
  p { margin: 0 0 20px; color: #6b665c; }
  .cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(180px, 1fr)); gap: 12px; }
  .card { background: #fff; border-radius: 10px; padding: 14px 16px; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
  .card b { display: block; font-size: 26px; }
  @media (prefers-color-scheme: dark) {
    body { background: #1e1d1b; color: #ecebe7; } p { color: #a7a298; } .card { background: #2a2926; }
  }
</style>
</head>
<body>
  <h1>Cache dashboard</h1>
  <p>The agents build pages like this one in the Workspace. This one is made up by the demo server.</p>
  <div class="cards">
    <div class="card"><b>88 %</b>hit rate</div>
    <div class="card"><b>9.7 ms</b>p95 latency</div>
    <div class="card"><b>142</b>tests passing</div>
  </div>
</body>
</html>
)");
}

QString replyText(const QString& agentName, const QString& prompt)
{
    QString quoted;
    const QString trimmed = prompt.trimmed();
    // Every line gets its own marker, blank ones included, so a prompt of several paragraphs stays
    // a single Markdown quote: "a\nb" becomes "> a\n> b\n".
    for (const QString& line : trimmed.split(u'\n'))
        quoted += QStringLiteral("> ") + line + u'\n';
    // Splitting an empty string still yields one empty piece, so the loop has left a bare marker
    // here; this replaces it.
    if (trimmed.isEmpty())
        quoted = QStringLiteral("> (a message without text)\n");
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%1" or "%2" typed in the name or prompt could be taken for a place to fill.
    return QStringLiteral("Hi, %1 here. This is a demo server, so nothing really ran, but this is how a reply "
                          "arrives: a few words at a time, with the agent's steps above it while it works.\n\n"
                          "You wrote:\n\n%2\n"
                          "A real agent would now **read the chat**, use its tools and answer here. Meanwhile:\n\n"
                          "- send another message,\n"
                          "- pick another agent in the rail on the left,\n"
                          "- or answer the question at the end of Ada's chat.")
        .arg(agentName, quoted);
}

// Returns label and detail pairs, the same shape that withActivity() takes.
QList<std::pair<QString, QString>> replySteps(const QString& prompt)
{
    // Turns line breaks and runs of spaces into single spaces, so the step's detail fits on one
    // line.
    QString gist = prompt.simplified();
    // A gist of 40 units is kept whole; a longer one is cut to 39 plus the ellipsis, so the result
    // never exceeds 40.
    if (gist.size() > 40)
        gist = gist.left(39) + u'…';
    // A prompt of nothing but white space leaves an empty gist, and a general phrase takes its
    // place.
    return {{QStringLiteral("Read"), QStringLiteral("the chat")},
            {QStringLiteral("Thought about"), gist.isEmpty() ? QStringLiteral("the message") : gist}};
}

} // namespace ostrel::demo
