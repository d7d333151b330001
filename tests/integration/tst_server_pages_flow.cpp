// The server and environment pages at work: the local server's switch and
// its questions against a fake manager, the address section's requests
// against a fake server, and renaming and removing environments.

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "settingspages/EnvironmentsPageModel.h"
#include "settingspages/ForceStopButtonModel.h"
#include "settingspages/LocalServerSectionModel.h"
#include "settingspages/OtherDevicesModel.h"
#include "settingspages/RestartServerButtonModel.h"
#include "support/EnvironmentsRig.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;
using ServerState = LocalServerControl::State;

namespace {

// The two ids differ only in their last digit and are written in upper case, while QUuid prints
// lower case, so the tests compare them as QUuid values, not as text.
const QString kPagesFirst = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000F1");
const QString kPagesSecond = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000F2");

// Parsing and printing again gives the literal the same key order and spacing as a sent body
// printed the same way, so the two can be compared as bytes.
QByteArray networkBody(const char* json)
{
    return QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact);
}

// Returns the first request with this method, whatever its path, and an empty object if there is
// none. For a second PUT in the same test it would still return the first.
QJsonObject sentBody(const FakeServer& server, const QByteArray& method)
{
    for (const RecordedRequest& request : server.requests()) {
        if (request.method == method)
            return bodyOf(request);
    }
    return {};
}

// Counts by method alone, over all paths, so a count of PUTs means address saves only while
// nothing else in the test sends one.
int countOf(const FakeServer& server, const QByteArray& method)
{
    int n = 0;
    for (const RecordedRequest& request : server.requests())
        n += request.method == method ? 1 : 0;
    return n;
}

// The address keys are absent, not null: the server has no address to answer on, and "fixed" being
// false leaves the fields open to editing.
const char* const kNoAddresses = "{\"fixed\":false}";
// The saved addresses equal the ones inside "tailscale", and "forwarded" is false with one command
// to run. The Tailscale test relies on both.
const char* const kTailscale = "{\"publicUrl\":\"https://desk.tail.ts.net:8800\",\"workspacePublicUrl\":\"https://desk.tail.ts.net:8801\",\"fixed\":false,\"tailscale\":{\"name\":\"desk\",\"publicUrl\":\"https://desk.tail.ts.net:8800\",\"workspacePublicUrl\":\"https://desk.tail.ts.net:8801\",\"commands\":[\"tailscale serve --bg 8800\"],\"forwarded\":false}}";

} // namespace

// Each test sets up a fake, drives one page model as its view would, and checks what the model
// shows against what the fake recorded. Answers come back through the event loop, so results that
// depend on one are awaited with QTRY, while refusals and questions are checked at once.
class TestServerPagesFlow : public QObject {
    Q_OBJECT

private slots:
    void switchFollowsTheServerNotTheTap()
    {
        FakeLocalServer server;
        server.setState(ServerState::on);
        LocalServerSectionModel section;
        section.setServer(&server);
        // Read from the server's state as soon as the server is set, with no tap before it.
        QVERIFY(section.switchOn());

        // Off asks first; cancelling stops nothing and the switch stays on.
        section.toggle();
        QVERIFY(section.stopping());
        section.dismissStop();
        QVERIFY(!section.stopping());
        // Counts calls that reached the server: opening the question and dismissing it must make
        // none.
        QCOMPARE(server.turnOffs, 0);
        QVERIFY(section.switchOn());

        // A failed stop shows its sentence; the switch still shows the state.
        server.stopFailure = OstrelError::plain(QStringLiteral("Could not stop Ostrel’s server: busy"));
        section.toggle();
        // The toggle before it only asks; this is the call that sends the stop.
        section.confirmStop();
        QTRY_COMPARE(server.turnOffs, 1);
        QTRY_COMPARE(section.notice(), QStringLiteral("Could not stop Ostrel’s server: busy"));
        // The fake stayed on because its stop failed, and the switch shows that state, not the one
        // the user asked for.
        QVERIFY(section.switchOn());

        // A failed start leaves it off, with the sentence; it beats the problem.
        server.setState(ServerState::off);
        // Set together with the failure below, so that the notice has to choose between the two.
        server.setProblem(QStringLiteral("An older problem."));
        server.failure = OstrelError::plain(QStringLiteral("The service did not start."));
        section.toggle();
        QTRY_COMPARE(section.notice(), QStringLiteral("The service did not start."));
        // One entry shows that the start was attempted, with the local address, even though it
        // failed.
        QCOMPARE(server.turnedOn, QList<QUrl>{Environments::localURL()});
        QVERIFY(!section.switchOn());

        // A good start clears the error and the problem shows again.
        server.failure.reset();
        // Only the error of the last attempt goes away. The problem belongs to the server, which
        // still reports it, so it moves back into the notice.
        section.toggle();
        QTRY_COMPARE(section.notice(), QStringLiteral("An older problem."));
    }

    void switchIsDisabledWhileBusyOrMissing()
    {
        FakeLocalServer server;
        LocalServerSectionModel section;
        section.setServer(&server);
        QVERIFY(section.switchEnabled());
        server.setStillStopping(true);
        QVERIFY(!section.switchEnabled());
        // Calls the model directly, past the disabled switch, to show that toggle() itself refuses
        // while the server is still stopping.
        section.toggle();
        QCOMPARE(server.turnedOn.size(), 0);
        server.setStillStopping(false);
        server.setState(ServerState::missing);
        QVERIFY(!section.switchEnabled());
        QCOMPARE(section.status(), QStringLiteral("This copy of the app has no server inside it"));
    }

    // A busy and an idle server share the plain "Restart now"; when the port is taken or nothing
    // answers, the button reads "Restart anyway".
    void restartAsksWhatTheServerCallsFor_data()
    {
        QTest::addColumn<LocalServerControl::RestartQuestion>("question");
        QTest::addColumn<QString>("action");
        QTest::newRow("busy") << LocalServerControl::RestartQuestion::busy << "Restart now";
        QTest::newRow("idle") << LocalServerControl::RestartQuestion::idle << "Restart now";
        QTest::newRow("port") << LocalServerControl::RestartQuestion::portInUse << "Restart anyway";
        QTest::newRow("no answer") << LocalServerControl::RestartQuestion::noAnswer << "Restart anyway";
    }
    void restartAsksWhatTheServerCallsFor()
    {
        QFETCH(LocalServerControl::RestartQuestion, question);
        QFETCH(QString, action);
        FakeLocalServer server;
        server.setState(ServerState::on);
        server.question = question;
        RestartServerButtonModel button;
        button.setServer(&server);
        // The first press already calls the server's restart, with false for "not confirmed". The
        // server replies with the question to ask, which is why the question is awaited.
        button.press();
        QTRY_VERIFY(button.asking());
        // Compared with the model's own text for this case, so it checks that the right question
        // was chosen, not how it is worded. The action's wording is checked below.
        QCOMPARE(button.question(), RestartServerButtonModel::questionText(question));
        QCOMPARE(button.action(), action);
        QCOMPARE(server.restarts.size(), 1);
        QCOMPARE(server.restarts.at(0).first, false);

        button.confirm();
        QTRY_VERIFY(!button.restarting());
        QCOMPARE(server.restarts.size(), 2);
        // Confirming repeats the call with true and the local address; the first call, with false,
        // only led to the question.
        QCOMPARE(server.restarts.at(1), std::make_pair(true, Environments::localURL()));
    }

    void restartWithNothingToRestartAsksNothing()
    {
        FakeLocalServer server; // off
        RestartServerButtonModel button;
        button.setServer(&server);
        button.press();
        // Awaits the end of the press, so that the check below sees its final result and not the
        // moment before an answer.
        QTRY_VERIFY(button.enabled());
        QVERIFY(!button.asking());
        // A phase under way disables it.
        server.setPhase(LocalServerControl::Phase::starting);
        QVERIFY(!button.enabled());
    }

    // Unlike a restart, the question opens at once, without first calling the server. Dismissing
    // it must leave the count at zero, and only the confirm after the second press raises it to
    // one.
    void forceStopAsksThenEnds()
    {
        FakeLocalServer server;
        server.setCanForceStop(true);
        ForceStopButtonModel button;
        button.setServer(&server);
        button.press();
        QVERIFY(button.asking());
        button.dismiss();
        QCOMPARE(server.forceStops, 0);
        button.press();
        button.confirm();
        QCOMPARE(server.forceStops, 1);
        // The title and the disabled state follow the server's own flag, not the press.
        server.setForcing(true);
        QCOMPARE(button.title(), QStringLiteral("Stopping…"));
        QVERIFY(!button.enabled());
    }

    void addressSavesSendTheseBodies()
    {
        FakeServer fake;
        fake.route("GET", "/api/network", FakeReply::json(200, kNoAddresses));
        fake.route("PUT", "/api/network",
                   FakeReply::json(200, "{\"publicUrl\":\"https://desk.tail.ts.net:8800\",\"workspacePublicUrl\":\"https://desk.tail.ts.net:8801\",\"fixed\":false}"));
        StoreRig rig(fake.url());
        OtherDevicesModel section;
        section.setStore(rig.store.get());
        section.load();
        QTRY_VERIFY(section.loaded());
        // The fields still equal what was loaded, so there is nothing to save.
        QVERIFY(!section.saveEnabled());
        QVERIFY(!section.showsStopAnswering());

        section.setAddress(QStringLiteral(" \t "));
        // Spaces and tabs alone count as an empty field, which is what the server already has.
        QVERIFY(!section.saveEnabled());
        section.setAddress(QStringLiteral("  https://desk.tail.ts.net:8800 "));
        QVERIFY(section.saveEnabled());
        section.save();
        // Checked before the event loop runs again: save() marks the section busy at once, which
        // also keeps a second save from starting.
        QVERIFY(section.busy());
        QVERIFY(!section.saveEnabled());
        QTRY_VERIFY(!section.busy());
        // Only the first address was typed. The workspace address is derived from it with the next
        // port up, 8800 giving 8801, and the spaces around the typed text are gone.
        QCOMPARE(QJsonDocument(sentBody(fake, "PUT")).toJson(QJsonDocument::Compact),
                 networkBody("{\"publicUrl\":\"https://desk.tail.ts.net:8800\",\"workspacePublicUrl\":\"https://desk.tail.ts.net:8801\"}"));
        // Both fields now show the saved pair without the typed spaces, and that pair becomes what
        // later edits are compared with.
        QCOMPARE(section.address(), QStringLiteral("https://desk.tail.ts.net:8800"));
        QCOMPARE(section.workspaceAddress(), QStringLiteral("https://desk.tail.ts.net:8801"));
        QVERIFY(!section.saveEnabled()); // nothing changed since
        QVERIFY(section.showsStopAnswering());

        // Stop answering sends both as null; the answer empties both fields.
        fake.route("PUT", "/api/network", FakeReply::json(200, kNoAddresses));
        section.stopAnswering();
        // Waits for the second PUT to be recorded before looking at its body; the first save's PUT
        // is still in the list.
        QTRY_COMPARE(countOf(fake, "PUT"), 2);
        QTRY_VERIFY(!section.busy());
        // Uses the last request because sentBody() would return the first PUT. The nulls must be
        // written out, since a body that left the keys out would not match.
        QCOMPARE(bodyOf(fake.requests().last()),
                 QJsonDocument::fromJson("{\"publicUrl\":null,\"workspacePublicUrl\":null}").object());
        QCOMPARE(section.address(), QString());
        QCOMPARE(section.workspaceAddress(), QString());
    }

    void unusableOrLockedAddressesSendNothing()
    {
        FakeServer fake;
        fake.route("GET", "/api/network", FakeReply::json(200, kNoAddresses));
        StoreRig rig(fake.url());
        OtherDevicesModel section;
        section.setStore(rig.store.get());
        section.load();
        QTRY_VERIFY(section.loaded());

        section.setAddress(QStringLiteral("ftp://desk"));
        section.save();
        // Checked right after save(): the address is refused for its scheme in the app, without
        // asking the server.
        QCOMPARE(section.error(), OtherDevicesModel::unusableText);
        QCOMPARE(section.address(), QStringLiteral("ftp://desk")); // kept for a fix

        section.setLocked(true);
        QVERIFY(section.readOnly());
        QCOMPARE(section.lockLine(), QStringLiteral("Changed in Ostrel on that computer."));
        // A usable address this time, so that only the lock can be what keeps save() from sending
        // it.
        section.setAddress(QStringLiteral("https://desk.tail.ts.net:8800"));
        section.save();
        section.stopAnswering();
        // Comes before the count, so that a PUT sent by one of the calls above would be recorded
        // by then.
        QVERIFY(fake.barrier());
        QCOMPARE(countOf(fake, "PUT"), 0);
    }

    void failedSaveKeepsTheTypedText()
    {
        FakeServer fake;
        fake.route("GET", "/api/network", FakeReply::json(200, kNoAddresses));
        fake.route("PUT", "/api/network", FakeReply::json(400, "{\"error\":\"That address is taken.\"}"));
        StoreRig rig(fake.url());
        OtherDevicesModel section;
        section.setStore(rig.store.get());
        section.load();
        QTRY_VERIFY(section.loaded());
        section.setAddress(QStringLiteral("https://desk.tail.ts.net:8800"));
        section.save();
        QTRY_VERIFY(!section.busy());
        // The sentence is taken from the "error" field of the server's 400 reply and shown as it
        // is.
        QCOMPARE(section.error(), QStringLiteral("That address is taken."));
        QCOMPARE(section.address(), QStringLiteral("https://desk.tail.ts.net:8800"));
        // The failed save must not touch the loaded info, which still has no address. The typed
        // text lives apart from it.
        QVERIFY(!section.info()->publicUrl);
    }

    void tailscaleStatusAndButton()
    {
        FakeServer fake;
        fake.route("GET", "/api/network", FakeReply::json(200, kTailscale));
        StoreRig rig(fake.url());
        OtherDevicesModel section;
        section.setStore(rig.store.get());
        section.load();
        QTRY_VERIFY(section.loaded());
        // The address is Tailscale's already: the status with its commands, no button.
        QVERIFY(!section.showsTailscaleButton());
        QCOMPARE(section.tailscaleState(), OtherDevicesModel::TailscaleState::NotForwarded);
        // Taken as they are from the server's reply, for the user to run.
        QCOMPARE(section.commands(), QStringList{QStringLiteral("tailscale serve --bg 8800")});
        // Tailscale's address also serves as the prompt of the address field.
        QCOMPARE(section.addressPrompt(), QStringLiteral("https://desk.tail.ts.net:8800"));

        // Another address: the button, which saves Tailscale's pair.
        fake.route("GET", "/api/network",
                   FakeReply::json(200, "{\"publicUrl\":\"https://other.example:8800\",\"fixed\":false,\"tailscale\":{\"name\":\"desk\",\"publicUrl\":\"https://desk.tail.ts.net:8800\",\"workspacePublicUrl\":\"https://desk.tail.ts.net:8801\",\"commands\":[],\"forwarded\":true}}"));
        fake.route("PUT", "/api/network", FakeReply::json(200, kTailscale));
        section.load(); // "Check Again"
        QTRY_VERIFY(section.showsTailscaleButton());
        // "forwarded" is true in this reply, yet no status shows: the status is about Tailscale's
        // address, and the saved address is now another one.
        QCOMPARE(section.tailscaleState(), OtherDevicesModel::TailscaleState::None);
        // Nothing is typed first: the pair comes from the "tailscale" part of the last loaded
        // info.
        section.useTailscale();
        // This is the test's only PUT, which is what lets sentBody() find it below.
        QTRY_COMPARE(countOf(fake, "PUT"), 1);
        QCOMPARE(QJsonDocument(sentBody(fake, "PUT")).toJson(QJsonDocument::Compact),
                 networkBody("{\"publicUrl\":\"https://desk.tail.ts.net:8800\",\"workspacePublicUrl\":\"https://desk.tail.ts.net:8801\"}"));
    }

    void renameAndRemove()
    {
        EnvironmentsRig rig;
        // Saved before make(), so that the environments and the active one are already there when
        // Environments is built.
        rig.keep({{QStringLiteral("ostrel.environments"),
                   QJsonArray{savedJson(kPagesFirst, QStringLiteral("First"), QStringLiteral("http://127.0.0.1:8800")),
                              savedJson(kPagesSecond, QStringLiteral("Second"),
                                        QStringLiteral("https://studio.example:8800"))}},
                  {QStringLiteral("ostrel.activeEnvironment"), kPagesFirst}});
        Environments& env = rig.make();
        EnvironmentsPageModel page;
        page.setEnvironments(&env);
        QCOMPARE(page.rows().size(), 2);
        QCOMPARE(page.rows().at(0).toMap().value("status").toString(), QStringLiteral("On screen"));
        QCOMPARE(page.rows().at(0).toMap().value("symbol").toString(), QStringLiteral("desktopcomputer"));
        QCOMPARE(page.rows().at(1).toMap().value("symbol").toString(), QStringLiteral("network"));

        // The page takes ids as text in QUuid's form without braces, in lower case, which is not
        // how the constant is written.
        const QString second = QUuid(kPagesSecond).toString(QUuid::WithoutBraces);
        // Trimmed first, then cut to 40: two spaces, 50 x and a line break become 40 x. Cutting
        // first would leave only 38, as the two spaces would count.
        page.rename(second, QStringLiteral("  ") + QString(50, u'x') + QStringLiteral("\n"));
        QCOMPARE(env.list().at(1).name, QString(40, u'x'));
        QCOMPARE(page.rows().at(1).toMap().value("name").toString(), QString(40, u'x'));
        // Blank after trimming, so the rename is ignored and the earlier name stays.
        page.rename(second, QStringLiteral(" \n\t "));
        QCOMPARE(env.list().at(1).name, QString(40, u'x'));

        page.show(second);
        QCOMPARE(env.selection().id, QUuid(kPagesSecond));
        // The status moves with the selection, without the page being given its environments
        // again.
        QCOMPARE(page.rows().at(1).toMap().value("status").toString(), QStringLiteral("On screen"));

        // Removing the selected one selects the first that is left.
        page.remove(second);
        // The second was selected when it was removed, so the selection has to move as well;
        // otherwise it would name an environment no longer in the list.
        QCOMPARE(env.list().size(), 1);
        QCOMPARE(env.selection().id, QUuid(kPagesFirst));
        QCOMPARE(page.rows().size(), 1);
    }

    void pinnedOffersNoChanges()
    {
        EnvironmentsRig rig;
        // The fixture mode with a fixed address is what makes the page pinned, with that one
        // environment as its only row.
        Environments& env = rig.make({}, LaunchGuard::Mode::Kind::fixture, QUrl("http://127.0.0.1:8800"));
        EnvironmentsPageModel page;
        page.setEnvironments(&env);
        QVERIFY(page.pinned());
        QCOMPARE(page.rows().size(), 1);
        // A real id from the page's own row, so that the calls below are refused because the page
        // is pinned, not because the id is unknown.
        const QString id = page.rows().at(0).toMap().value("id").toString();
        const QString name = env.list().at(0).name;
        page.rename(id, QStringLiteral("Other"));
        page.remove(id);
        QCOMPARE(env.list().size(), 1);
        QCOMPARE(env.list().at(0).name, name);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestServerPagesFlow)
#include "tst_server_pages_flow.moc"
