/*
 * Checks which screen the window shows and what the connect screen says and offers while no
 * workspace is ready. The tests set values on a ScreenState, hand it to a ConnectScreen and read
 * the derived status, texts and buttons back. The screen follows later changes of that state
 * through signals, so some tests attach it before filling the state and others after. Requests go
 * the other way: removing an environment is passed on as a signal of the state. The menu entries
 * come from a static function that needs neither object.
 */
#include <QSignalSpy>
#include <QTest>

#include "environments/ConnectScreen.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

EnvironmentEntry entry(const QString& id, const QString& name, const QString& url, bool needsYou = false)
{
    // The braces fill the members by position, so the id, name, address and flag must stay in this
    // order. Swapping the id and the name would still compile, as both are strings.
    return EnvironmentEntry{id, name, QUrl(url), needsYou};
}

} // namespace

class TestConnectScreen : public QObject {
    Q_OBJECT

private slots:
    void screenFollowsTheEnvironmentsAndTheStore()
    {
        ScreenState state;
        QSignalSpy spy(&state, &ScreenState::screenChanged);
        // The first screen is the welcome screen, and the spy is already attached, so a needless
        // signal before the first change would spoil the count at the end.
        QCOMPARE(state.screen(), ScreenState::Screen::Welcome);
        state.setEnvironments({entry(QStringLiteral("a"), QStringLiteral("Studio"), QStringLiteral("https://studio:8800"))});
        QCOMPARE(state.screen(), ScreenState::Screen::Connect);
        state.setWorkspaceReady(true);
        QCOMPARE(state.screen(), ScreenState::Screen::Main);
        // With no environment the welcome screen wins even over a ready store.
        state.setEnvironments({});
        QCOMPARE(state.screen(), ScreenState::Screen::Welcome);
        // Three signals for three moves: Welcome to Connect, Connect to Main, and Main straight
        // back to Welcome without passing through Connect.
        QCOMPARE(spy.count(), 3);
    }

    void status_data()
    {
        QTest::addColumn<QString>("activeURL"); // empty: no active environment
        QTest::addColumn<bool>("unpaired");
        QTest::addColumn<QString>("connectError");
        QTest::addColumn<QString>("serverURL");
        QTest::addColumn<ConnectScreen::Status>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("footnote");

        const QString unpairedText = QStringLiteral("This computer is no longer paired with this Ostrel. Pair it again to use it here.");
        const QString still = QStringLiteral("Still trying. This window connects as soon as Ostrel answers.");
        QTest::newRow("connecting") << "https://studio:8800" << false << "" << "https://studio:8800"
                                    << ConnectScreen::Status::Connecting << "Connecting to https://studio:8800…" << "";
        // Without a server address the text falls back to the product's name instead of leaving a
        // gap before the ellipsis.
        QTest::newRow("connecting without an address") << "https://studio:8800" << false << "" << ""
                                                        << ConnectScreen::Status::Connecting << "Connecting to Ostrel…" << "";
        // The error is shown word for word as the status text. This is the one status with a
        // footnote, which says that the attempts go on.
        QTest::newRow("failing") << "https://studio:8800" << false << "Could not reach Ostrel at https://studio:8800." << "https://studio:8800"
                                 << ConnectScreen::Status::Failed << "Could not reach Ostrel at https://studio:8800." << still;
        // The states have a fixed order: unpaired comes first, then this computer's own server,
        // then a failure, and connecting is what remains.
        QTest::newRow("unpaired beats a failure") << "https://studio:8800" << true << "Could not reach it." << "https://studio:8800"
                                                  << ConnectScreen::Status::Unpaired << unpairedText << "";
        // An error is set here as well, but the local server's status wins over it, so the text
        // still says "Connecting" and the error is not shown.
        QTest::newRow("this computer's server") << "http://127.0.0.1:8800" << false << "Could not reach it." << "http://127.0.0.1:8800"
                                                << ConnectScreen::Status::LocalServer << "Connecting to http://127.0.0.1:8800…" << "";
        QTest::newRow("unpaired beats this computer") << "http://127.0.0.1:8800" << true << "" << "http://127.0.0.1:8800"
                                                      << ConnectScreen::Status::Unpaired << unpairedText << "";
        QTest::newRow("localhost is not the local address") << "http://localhost:8800" << false << "" << "http://localhost:8800"
                                                            << ConnectScreen::Status::Connecting << "Connecting to http://localhost:8800…" << "";
        QTest::newRow("another port is not the local address") << "http://127.0.0.1:8801" << false << "" << "http://127.0.0.1:8801"
                                                               << ConnectScreen::Status::Connecting << "Connecting to http://127.0.0.1:8801…" << "";
        QTest::newRow("no active environment") << "" << false << "" << ""
                                               << ConnectScreen::Status::Connecting << "Connecting to Ostrel…" << "";
    }

    void status()
    {
        QFETCH(QString, activeURL);
        QFETCH(bool, unpaired);
        QFETCH(QString, connectError);
        QFETCH(QString, serverURL);
        QFETCH(ConnectScreen::Status, status);
        QFETCH(QString, text);
        QFETCH(QString, footnote);

        ScreenState state;
        // The row without an active environment still gets one entry with a placeholder address.
        // That keeps "nothing selected" apart from "no environments at all".
        state.setEnvironments({entry(QStringLiteral("a"), QStringLiteral("Studio"), activeURL.isEmpty() ? QStringLiteral("https://x") : activeURL)});
        state.setSelectedId(activeURL.isEmpty() ? QString() : QStringLiteral("a"));
        state.setUnpaired(unpaired);
        state.setConnectError(connectError);
        state.setServerURL(QUrl(serverURL));
        ConnectScreen screen;
        // The state is complete before it is attached, so the screen has to read the values
        // already there and cannot wait for a change signal.
        screen.setState(&state);
        QCOMPARE(screen.status(), status);
        QCOMPARE(screen.statusText(), text);
        QCOMPARE(screen.footnote(), footnote);
        // The title is the name of the selected environment, or the product's name when none is
        // selected.
        QCOMPARE(screen.title(), activeURL.isEmpty() ? QStringLiteral("Ostrel") : QStringLiteral("Studio"));
    }

    void statusFollowsTheStore()
    {
        ScreenState state;
        state.setEnvironments({entry(QStringLiteral("a"), QStringLiteral("Studio"), QStringLiteral("https://studio:8800"))});
        state.setSelectedId(QStringLiteral("a"));
        ConnectScreen screen;
        screen.setState(&state);
        // The spy starts after the state is attached, so signals from attaching do not count.
        QSignalSpy changed(&screen, &ConnectScreen::changed);
        state.setConnectError(QStringLiteral("Could not reach it."));
        QCOMPARE(screen.status(), ConnectScreen::Status::Failed);
        state.setUnpaired(true);
        QCOMPARE(screen.status(), ConnectScreen::Status::Unpaired);
        // One signal per change: the error moves the status to Failed, and losing the pairing
        // moves it on to Unpaired although the error is still set.
        QCOMPARE(changed.count(), 2);
    }

    void controls()
    {
        ScreenState state;
        ConnectScreen screen;
        // Attached while the state is still empty, so the checks below depend on the screen
        // following later changes.
        screen.setState(&state);
        state.setEnvironments({entry(QStringLiteral("a"), QStringLiteral("Studio"), QStringLiteral("https://studio:8800"))});
        state.setSelectedId(QStringLiteral("a"));
        // Switching needs something to switch to, so a single environment hides it. The second one
        // added below brings it up.
        QVERIFY(!screen.showsSwitch());
        QVERIFY(screen.showsAddRemove());
        QCOMPARE(screen.removeTitle(), QStringLiteral("Remove Studio from this device?"));

        state.setEnvironments({entry(QStringLiteral("a"), QStringLiteral("Studio"), QStringLiteral("https://studio:8800")),
                               entry(QStringLiteral("b"), QStringLiteral("Lab"), QStringLiteral("https://lab:8800"))});
        QVERIFY(screen.showsSwitch());
        // Pinning takes away adding and removing, even with two environments in the list.
        state.setPinned(true);
        QVERIFY(!screen.showsAddRemove());

        state.setSelectedId(QString());
        // Without a selection there is no name to put into the question, so it uses general
        // wording.
        QCOMPARE(screen.removeTitle(), QStringLiteral("Remove this environment from this device?"));
    }

    void removeAsksForTheActiveEnvironmentOnly()
    {
        ScreenState state;
        ConnectScreen screen;
        screen.setState(&state);
        QSignalSpy removed(&state, &ScreenState::removeRequested);
        state.setEnvironments({entry(QStringLiteral("a"), QStringLiteral("Studio"), QStringLiteral("https://studio:8800"))});
        // An environment exists but none is selected, so nothing is requested; the only entry is
        // not taken by default.
        screen.removeActive();
        QCOMPARE(removed.count(), 0);
        state.setSelectedId(QStringLiteral("a"));
        screen.removeActive();
        QCOMPARE(removed.count(), 1);
        // The request carries the environment's id, not its name "Studio".
        QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("a"));
    }

    void menuEntries()
    {
        const QList<EnvironmentEntry> list{
            entry(QStringLiteral("a"), QStringLiteral("Studio"), QStringLiteral("https://studio:8800"), true),
            entry(QStringLiteral("b"), QStringLiteral("Lab"), QStringLiteral("https://lab:8800"), true),
            entry(QStringLiteral("c"), QStringLiteral("Here"), QStringLiteral("http://localhost:9000")),
            entry(QStringLiteral("d"), QStringLiteral("Six"), QStringLiteral("http://[::1]:8800")),
            entry(QStringLiteral("e"), QStringLiteral("Loop"), QStringLiteral("http://127.0.0.1:8800")),
        };
        // "a" and "b" both need the user, so the two entries below differ only because "a" is the
        // selected one.
        const auto entries = ConnectScreen::menuEntries(list, QStringLiteral("a"));
        QCOMPARE(entries.size(), 5);
        // The selected entry gets the checkmark and no "needs you" suffix, although its flag is
        // set. The outer parentheses are required: without them the macro would take the commas
        // inside the braces as separators between its arguments.
        QCOMPARE(entries[0], (ConnectScreen::MenuEntry{QStringLiteral("a"), QStringLiteral("Studio"), QStringLiteral("checkmark"), true}));
        QCOMPARE(entries[1], (ConnectScreen::MenuEntry{QStringLiteral("b"), QStringLiteral("Lab · needs you"), QStringLiteral("network"), false}));
        // For the symbol, any loopback form counts as this computer: "localhost" on port 9000, the
        // IPv6 address ::1 and 127.0.0.1. This is wider than the local server rule of the status,
        // which turns "localhost" down.
        QCOMPARE(entries[2].symbol, QStringLiteral("desktopcomputer"));
        QCOMPARE(entries[3].symbol, QStringLiteral("desktopcomputer"));
        QCOMPARE(entries[4].symbol, QStringLiteral("desktopcomputer"));

        // With nothing selected no entry is checked.
        for (const auto& e : ConnectScreen::menuEntries(list, QString()))
            QVERIFY(!e.selected);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestConnectScreen)
#include "tst_connectscreen.moc"
