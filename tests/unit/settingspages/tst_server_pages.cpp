// The rules of the server and environment pages: the status lines, which
// rows and sections the Server page shows, the banner's message and
// buttons, the local server's status, the restart questions, what an
// address save sends, and an environment row's status.

#include <QTest>

#include "settingspages/EnvironmentsPageModel.h"
#include "settingspages/LocalServerSectionModel.h"
#include "settingspages/OtherDevicesModel.h"
#include "settingspages/RestartServerButtonModel.h"
#include "settingspages/ServerBannerModel.h"
#include "settingspages/ServerPageModel.h"
#include "support/TestMain.h"

using namespace ostrel;
using Status = OstrelStore::Status;
using ServerState = LocalServerControl::State;
using ServerPhase = LocalServerControl::Phase;
using Question = LocalServerControl::RestartQuestion;
using MaybeText = std::optional<QString>;

// The data tables below store these structs as column values, and addColumn and QFETCH look a
// column up by name and check its type, so Qt's meta-type system has to know them.
Q_DECLARE_METATYPE(ServerPageInputs)
Q_DECLARE_METATYPE(ServerBannerInputs)
Q_DECLARE_METATYPE(LocalServerInputs)
Q_DECLARE_METATYPE(EnvironmentRowInputs)
Q_DECLARE_METATYPE(ServerPageTexts)
Q_DECLARE_METATYPE(ServerBannerTexts)
Q_DECLARE_METATYPE(NetworkSave)

class TestServerPages : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with connectionStatus by the _data suffix: it runs first to fill the
    // table, then the test slot runs once per row. The column names here must match the names in
    // the QFETCH lines, and the values in a row must follow the column order.
    void connectionStatus_data()
    {
        QTest::addColumn<bool>("unpaired");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("connectError");
        QTest::addColumn<QString>("text");
        // Pairing is judged before the connection, so a live connection does not hide that this
        // device was removed.
        QTest::newRow("unpaired beats ready") << true << Status::ready << false << "No longer paired";
        // The connect error is set on purpose: once the status is ready, an error left from an
        // earlier attempt must not change the text.
        QTest::newRow("ready") << false << Status::ready << true << "Connected";
        QTest::newRow("offline") << false << Status::offline << false << "Reconnecting…";
        QTest::newRow("connecting") << false << Status::connecting << false << "Connecting…";
        // Differs from the row above in the error flag alone, which turns an ongoing attempt into
        // "Not reachable".
        QTest::newRow("not reachable") << false << Status::connecting << true << "Not reachable";
    }
    void connectionStatus()
    {
        QFETCH(bool, unpaired);
        QFETCH(Status, status);
        QFETCH(bool, connectError);
        QFETCH(QString, text);
        QCOMPARE(ServerPageModel::statusText(unpaired, status, connectError), text);
    }

    // Rows are built by copying a base input and changing a few fields, so what a row proves is
    // the difference from its base. Changing a base also changes the rows copied from it.
    void serverPage_data()
    {
        QTest::addColumn<ServerPageInputs>("in");
        QTest::addColumn<ServerPageTexts>("out");

        // Default inputs must give default texts, so the page shows nothing without an
        // environment.
        QTest::newRow("no environment") << ServerPageInputs{} << ServerPageTexts{};

        // Base for the local rows. The environment's name is "Desk" and the machine the server
        // reports is "Studio". They differ so that the expected header, "Server on Studio", proves
        // the reported machine wins over the name.
        ServerPageInputs local{true, "Desk", QUrl("http://127.0.0.1:8800"), false, false, Status::ready, false,
                               QStringLiteral("Studio"), QStringLiteral("v1.2.0")};
        QTest::newRow("this computer's server, ready")
            << local
            << ServerPageTexts{true, "Server on Studio", "Connected", "http://127.0.0.1:8800", "v1.2.0", "", true,
                               true, false};

        // With no reported machine the header falls back to the environment's name, "Desk", and a
        // missing version becomes an empty text. The port is still 8800, so it is the host
        // spelling "localhost" that turns the local server section off. The other-devices section
        // goes too, because the status is connecting.
        ServerPageInputs named = local;
        named.address = QUrl("http://localhost:8800");
        named.serverMachine.reset();
        named.version.reset();
        named.status = Status::connecting;
        QTest::newRow("localhost is not this computer's server; no machine or version yet")
            << named
            << ServerPageTexts{true, "Server on Desk", "Connecting…", "http://localhost:8800", "", "", false, false,
                               false};

        // One digit of the port changes, 8800 to 8801, and the local server section disappears.
        // The other-devices section stays and is not locked, so its visibility does not depend on
        // the local server section.
        ServerPageInputs otherPort = local;
        otherPort.address = QUrl("http://127.0.0.1:8801");
        QTest::newRow("another port, editable addresses")
            << otherPort
            << ServerPageTexts{true, "Server on Studio", "Connected", "http://127.0.0.1:8801", "v1.2.0", "", false,
                               true, false};

        // Base for the remote rows. Neither machine nor version is known, so "Studio" in the
        // header is the environment's name this time. The expected texts add "Paired" for this
        // computer and lock the other-devices section.
        ServerPageInputs remote{true, "Studio", QUrl("https://studio.example.ts.net:8800"), true, false,
                                Status::ready, false, std::nullopt, std::nullopt};
        QTest::newRow("paired remote server")
            << remote
            << ServerPageTexts{true, "Server on Studio", "Connected", "https://studio.example.ts.net:8800", "",
                               "Paired", false, true, true};

        // The connection status is still ready here, so the other-devices section stays shown,
        // while both the status line and this computer's line change to "No longer paired".
        ServerPageInputs removed = remote;
        removed.unpaired = true;
        QTest::newRow("device removed on the server")
            << removed
            << ServerPageTexts{true, "Server on Studio", "No longer paired", "https://studio.example.ts.net:8800",
                               "", "No longer paired", false, true, true};

        // Being offline hides the section but leaves its lock flag set: the two flags are worked
        // out separately, and the pairing text also stays "Paired".
        ServerPageInputs offline = remote;
        offline.status = Status::offline;
        QTest::newRow("remote, offline: no other-devices section")
            << offline
            << ServerPageTexts{true, "Server on Studio", "Reconnecting…", "https://studio.example.ts.net:8800", "",
                               "Paired", false, false, true};
    }
    // Fields are compared one at a time so that a failure names the field and prints both values.
    // A field added to ServerPageTexts needs its own line here, or the test will not notice it.
    void serverPage()
    {
        QFETCH(ServerPageInputs, in);
        QFETCH(ServerPageTexts, out);
        const ServerPageTexts got = ServerPageModel::describe(in);
        QCOMPARE(got.shown, out.shown);
        QCOMPARE(got.header, out.header);
        QCOMPARE(got.status, out.status);
        QCOMPARE(got.address, out.address);
        QCOMPARE(got.version, out.version);
        QCOMPARE(got.thisComputer, out.thisComputer);
        QCOMPARE(got.localServer, out.localServer);
        QCOMPARE(got.otherDevices, out.otherDevices);
        QCOMPARE(got.otherDevicesLocked, out.otherDevicesLocked);
    }

    // In the input rows the first flag decides whether the text after it is used, the third value
    // is a problem text, and the last three flags stand for stuck, restart and force stop. The
    // expected rows hold shown, text, restart button, log button and force stop button, in that
    // order.
    void banner_data()
    {
        QTest::addColumn<ServerBannerInputs>("in");
        QTest::addColumn<ServerBannerTexts>("out");
        const QString still = LocalServerControl::oldServerText;
        QTest::newRow("nothing to say") << ServerBannerInputs{} << ServerBannerTexts{};
        // Three reasons to speak are set at once: the still-stopping text, a problem and stuck.
        // One text is shown, and the still-stopping one comes first.
        QTest::newRow("still stopping beats the problem")
            << ServerBannerInputs{true, still, "It broke.", true, false, false}
            << ServerBannerTexts{true, still, false, true, false};
        // The same text is passed as in the row above, but its flag is off, so it must be ignored
        // and the problem shown instead.
        QTest::newRow("problem beats stuck") << ServerBannerInputs{false, still, "It broke.", true, false, false}
                                             << ServerBannerTexts{true, "It broke.", false, true, false};
        // An empty problem text counts as no problem, which lets the stuck text through.
        QTest::newRow("stuck") << ServerBannerInputs{false, still, "", true, false, false}
                               << ServerBannerTexts{true, LocalServerSectionModel::stuckText, false, true, false};
        // A wanted restart is no failure, so the banner offers the restart button and leaves the
        // log button out.
        QTest::newRow("restart alone: no log button")
            << ServerBannerInputs{false, still, "", false, true, false}
            << ServerBannerTexts{true, LocalServerSectionModel::restartText, true, false, false};
        // The banner passes on whatever text comes with the first flag, here the force stop one,
        // and that text beats the restart text. The buttons add up independently of the text:
        // restart and force stop from their own flags, and the log as in the other rows that
        // report trouble.
        QTest::newRow("problem with a restart and force stop")
            << ServerBannerInputs{true, LocalServerControl::forceStopText, "", false, true, true}
            << ServerBannerTexts{true, LocalServerControl::forceStopText, true, true, true};
    }
    void banner()
    {
        QFETCH(ServerBannerInputs, in);
        QFETCH(ServerBannerTexts, out);
        const ServerBannerTexts got = ServerBannerModel::describe(in);
        QCOMPARE(got.shown, out.shown);
        QCOMPARE(got.text, out.text);
        QCOMPARE(got.showsRestart, out.showsRestart);
        QCOMPARE(got.showsLog, out.showsLog);
        QCOMPARE(got.showsForceStop, out.showsForceStop);
    }

    // Precedence is the subject of this table. Several rows set flags that would give another text
    // on their own, so the order of the checks in statusText matters as much as the texts.
    void localStatus_data()
    {
        QTest::addColumn<LocalServerInputs>("in");
        QTest::addColumn<QString>("text");
        using In = LocalServerInputs;
        // Differs from the next row in the first flag after the phase, which turns "Stopping…"
        // into "Still stopping…".
        QTest::newRow("still stopping first") << In{ServerState::on, ServerPhase::stopping, true, false, true, true, true}
                                              << "Still stopping…";
        // The flags that mean "Running" in the next row are set here too, yet a stop under way
        // wins over a server that still answers.
        QTest::newRow("stopping beats ready") << In{ServerState::on, ServerPhase::stopping, false, false, true, true, true}
                                              << "Stopping…";
        QTest::newRow("running as the service") << In{ServerState::on, ServerPhase::none, false, false, false, true, true}
                                                << "Running";
        // The server answers although the service is off, so something else must have started it.
        QTest::newRow("running from outside") << In{ServerState::off, ServerPhase::none, false, false, false, true, false}
                                              << "Running, started outside this app";
        QTest::newRow("starting") << In{ServerState::off, ServerPhase::starting, false, false, false, false, false}
                                  << "Starting…";
        QTest::newRow("off") << In{ServerState::off, ServerPhase::none, false, false, false, false, false}
                             << "Not running";
        // This row and the next are both on and idle with no answer. The second flag after the
        // phase separates a server that has failed to answer from one that may still be coming up.
        QTest::newRow("on, not answering") << In{ServerState::on, ServerPhase::none, false, true, false, false, false}
                                           << "Not answering";
        QTest::newRow("on, not yet answering") << In{ServerState::on, ServerPhase::none, false, false, false, false, false}
                                               << "Starting…";
        QTest::newRow("missing") << In{ServerState::missing, ServerPhase::none, false, false, false, false, false}
                                 << "This copy of the app has no server inside it";
    }
    void localStatus()
    {
        QFETCH(LocalServerInputs, in);
        QFETCH(QString, text);
        QCOMPARE(LocalServerSectionModel::statusText(in), text);
    }

    // The button wording follows the risk: "Restart now" when the server's state is known,
    // "Restart anyway" when something is wrong with the port or the answer. The texts use the
    // curly apostrophe, so a straight one would fail the comparison.
    void restartQuestions_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::newRow("busy") << Question::busy << "An agent is working. Restart Ostrel’s server now?" << "Restart now";
        QTest::newRow("idle") << Question::idle << "Restart Ostrel’s server now?" << "Restart now";
        QTest::newRow("port") << Question::portInUse << "Something is still using Ostrel’s port. Restart anyway?"
                              << "Restart anyway";
        QTest::newRow("no answer") << Question::noAnswer << "Ostrel’s server does not answer. Restart anyway?"
                                   << "Restart anyway";
    }
    void restartQuestions()
    {
        QFETCH(Question, question);
        QFETCH(QString, title);
        QFETCH(QString, action);
        QCOMPARE(RestartServerButtonModel::questionText(question), title);
        QCOMPARE(RestartServerButtonModel::actionText(question), action);
    }

    // An unset optional and a blank text are both tried for the workspace address, and both mean
    // "derive it from the server address". The expected NetworkSave holds the server address, the
    // workspace address and the refusal text.
    void addressSave_data()
    {
        QTest::addColumn<MaybeText>("server");
        QTest::addColumn<MaybeText>("workspace");
        QTest::addColumn<NetworkSave>("sent");
        const QString unusable = OtherDevicesModel::unusableText;
        // Spaces and the line break are stripped before use. The workspace field is blank after
        // trimming, so its address is derived by adding one to the port: 8800 gives 8801.
        QTest::newRow("trimmed, next port")
            << MaybeText(" https://desk.tail.ts.net:8800 \n") << MaybeText("  ")
            << NetworkSave{"https://desk.tail.ts.net:8800", "https://desk.tail.ts.net:8801", {}};
        // With no port written, the scheme's default is the starting point: 443 + 1 = 444 for
        // https, and 80 + 1 = 81 for http in the next row. The server address itself is sent
        // without a port, as typed.
        QTest::newRow("no port, https") << MaybeText("https://desk.tail.ts.net") << MaybeText()
                                        << NetworkSave{"https://desk.tail.ts.net", "https://desk.tail.ts.net:444", {}};
        QTest::newRow("no port, http") << MaybeText("http://desk.lan") << MaybeText("")
                                       << NetworkSave{"http://desk.lan", "http://desk.lan:81", {}};
        // A typed workspace address is trimmed and sent as it is, so port 9 stays instead of 8801.
        QTest::newRow("workspace typed") << MaybeText("https://a.ts.net:8800") << MaybeText(" https://w.ts.net:9 ")
                                         << NetworkSave{"https://a.ts.net:8800", "https://w.ts.net:9", {}};
        QTest::newRow("the workspace from a path-ful address keeps only scheme, host and port")
            << MaybeText("https://a.ts.net:8800/x/") << MaybeText()
            << NetworkSave{"https://a.ts.net:8800/x/", "https://a.ts.net:8801", {}};
        // Clearing both fields is a valid save: no addresses and no refusal.
        QTest::newRow("both cleared") << MaybeText() << MaybeText() << NetworkSave{};
        // A refusal carries no addresses, so a rejected save cannot send half of its values.
        QTest::newRow("not an address") << MaybeText("ftp://a.ts.net") << MaybeText("") << NetworkSave{{}, {}, unusable};
        // 65535 is the highest port, so adding one would give 65536, which no address can hold.
        // The save is refused instead of wrapping round.
        QTest::newRow("no next port") << MaybeText("https://a.ts.net:65535") << MaybeText()
                                      << NetworkSave{{}, {}, unusable};
    }
    void addressSave()
    {
        QFETCH(MaybeText, server);
        QFETCH(MaybeText, workspace);
        QFETCH(NetworkSave, sent);
        const NetworkSave got = OtherDevicesModel::prepare(server, workspace);
        QCOMPARE(got.publicUrl, sent.publicUrl);
        QCOMPARE(got.workspacePublicUrl, sent.workspacePublicUrl);
        QCOMPARE(got.refusal, sent.refusal);
    }

    // The input order is on screen, needs attention, unpaired, connection status, connect error.
    // The rows run from the strongest rule to the weakest, and the early ones set weaker
    // conditions too, to show that they lose.
    void environmentRow_data()
    {
        QTest::addColumn<EnvironmentRowInputs>("in");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warn");
        // The agent's request is set but neither shown nor warned about, since the user is already
        // looking at that environment.
        QTest::newRow("on screen beats attention")
            << EnvironmentRowInputs{true, true, false, Status::ready, false} << "On screen" << false;
        // Unpaired, offline and a connect error are set as well, and the request still wins. This
        // is the one row that expects a warning; a lost pairing or a failed connection does not
        // raise it.
        QTest::newRow("attention beats the connection")
            << EnvironmentRowInputs{false, true, true, Status::offline, true} << "An agent needs you" << true;
        QTest::newRow("unpaired beats ready")
            << EnvironmentRowInputs{false, false, true, Status::ready, false} << "No longer paired" << false;
        QTest::newRow("connecting") << EnvironmentRowInputs{false, false, false, Status::connecting, false}
                                    << "Connecting…" << false;
        QTest::newRow("not reachable") << EnvironmentRowInputs{false, false, false, Status::connecting, true}
                                       << "Not reachable" << false;
    }
    void environmentRow()
    {
        QFETCH(EnvironmentRowInputs, in);
        QFETCH(QString, text);
        QFETCH(bool, warn);
        const EnvironmentRowStatus got = EnvironmentsPageModel::rowStatus(in);
        QCOMPARE(got.text, text);
        QCOMPARE(got.warn, warn);
    }

    void environmentSymbolsAndRemoval()
    {
        // The symbol depends on the host and not on the port: localhost on 9000 and the IPv6
        // loopback address both count as this computer. This is wider than the Server page's rule,
        // where localhost does not bring up the local server section.
        QCOMPARE(EnvironmentsPageModel::symbolFor(QUrl("http://localhost:9000")), "desktopcomputer");
        QCOMPARE(EnvironmentsPageModel::symbolFor(QUrl("http://[::1]:8800")), "desktopcomputer");
        QCOMPARE(EnvironmentsPageModel::symbolFor(QUrl("https://studio.lan:8800")), "network");
        // An address in a private range is still another machine on the network.
        QCOMPARE(EnvironmentsPageModel::symbolFor(QUrl("http://10.0.0.2:8800")), "network");
        QCOMPARE(EnvironmentsPageModel::removeTitle("Studio"), "Remove Studio from this device?");
        // Without a name the title falls back to a general wording, which avoids a gap in the
        // sentence.
        QCOMPARE(EnvironmentsPageModel::removeTitle(""), "Remove this environment from this device?");
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the full class. Without it the meta-object through which Qt Test finds the slots would be
// undefined.
OSTREL_TEST_GUILESS_MAIN(TestServerPages)
#include "tst_server_pages.moc"
