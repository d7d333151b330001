// The audio players kept apart from the chat rows: a playing player outlives
// the row that made it and is found again by the row that comes back; a
// silent one goes with its last row, a playing one when it stops.

#include <QPointer>
#include <QTest>

#include "message/AudioPlayers.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

using FakeAudioPlayer = KeptPlayer;

void deleteLetGoPlayers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestAudioPlayers : public QObject {
    Q_OBJECT

private slots:
    void aPlayingPlayerOutlivesItsRow()
    {
        AudioPlayers players;
        const QUrl source(QStringLiteral("http://127.0.0.1:8800/api/attachments/s1"));
        auto* made = new FakeAudioPlayer;
        QPointer<FakeAudioPlayer> player(made);
        players.keep(source, made);
        QCOMPARE(made->parent(), &players);
        made->setPlaying(true);

        // The row scrolls away; the file plays on.
        players.release(source);
        deleteLetGoPlayers();
        QVERIFY(player);
        // It comes back and finds the same player.
        QCOMPARE(players.playerFor(source), player.data());
        players.hold(source);
        player->setPlaying(false);
        deleteLetGoPlayers();
        QVERIFY2(player, "a player went while its row showed it");

        // Away again, now silent: the player goes with it.
        players.release(source);
        deleteLetGoPlayers();
        QVERIFY(!player);
        QCOMPARE(players.playerFor(source), nullptr);
        QCOMPARE(players.count(), 0);
    }

    void aPlayerThatStopsWithNoRowGoes()
    {
        AudioPlayers players;
        const QUrl source(QStringLiteral("http://127.0.0.1:8800/api/attachments/s2"));
        auto* made = new FakeAudioPlayer;
        QPointer<FakeAudioPlayer> player(made);
        players.keep(source, made);
        made->setPlaying(true);
        players.release(source);
        made->setPlaying(false);
        deleteLetGoPlayers();
        QVERIFY(!player);
        QCOMPARE(players.count(), 0);
    }

    void twoRowsOfOneFileShareItsPlayer()
    {
        AudioPlayers players;
        const QUrl source(QStringLiteral("http://127.0.0.1:8800/api/attachments/s3"));
        auto* made = new FakeAudioPlayer;
        QPointer<FakeAudioPlayer> player(made);
        players.keep(source, made);
        players.hold(source);
        players.release(source);
        deleteLetGoPlayers();
        QVERIFY(player);
        players.release(source);
        deleteLetGoPlayers();
        QVERIFY(!player);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestAudioPlayers)
#include "tst_audioplayers.moc"
