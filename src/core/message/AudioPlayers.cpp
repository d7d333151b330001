/*
 * Keeps one player per source with a count of the rows holding it. A release and a change of a
 * player's playing state both end in settle, which drops the entry once nobody holds the player
 * and it is silent.
 */
#include "message/AudioPlayers.h"

#include <algorithm>

namespace ostrel {

AudioPlayers::AudioPlayers(QObject* parent) : QObject(parent) {}

KeptPlayer* AudioPlayers::playerFor(const QUrl& source) const
{
    const auto it = m_kept.constFind(source);
    // The guarded pointer turns null if the player was deleted elsewhere, so such an entry reads
    // as none.
    return it == m_kept.cend() ? nullptr : it->player.data();
}

void AudioPlayers::keep(const QUrl& source, KeptPlayer* player)
{
    if (!player)
        return;
    if (KeptPlayer* old = playerFor(source); old && old != player) {
        // A second player for one source replaces the first.
        old->disconnect(this);
        old->deleteLater();
    }
    player->setParent(this);
    // Removes an earlier connection, so keeping the same player twice does not report each change
    // twice.
    player->disconnect(this);
    connect(player, &KeptPlayer::playingChanged, this, [this, player] { playingChanged(player); });
    Kept& kept = m_kept[source];
    kept.player = player;
    kept.holders = 1;
}

void AudioPlayers::hold(const QUrl& source)
{
    const auto it = m_kept.find(source);
    if (it != m_kept.end() && it->player)
        ++it->holders;
}

void AudioPlayers::release(const QUrl& source)
{
    const auto it = m_kept.find(source);
    if (it == m_kept.end())
        return;
    // Stops at zero, so a surplus release cannot cancel a later hold.
    it->holders = std::max(0, it->holders - 1);
    settle(source);
}

void AudioPlayers::playingChanged(const KeptPlayer* player)
{
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
        if (it->player == player) {
            settle(it.key());
            return;
        }
    }
}

void AudioPlayers::settle(const QUrl& source)
{
    const auto it = m_kept.find(source);
    if (it == m_kept.end())
        return;
    if (!it->player) {
        m_kept.erase(it);
        return;
    }
    if (it->holders > 0 || it->player->playing())
        return;
    KeptPlayer* player = it->player;
    m_kept.erase(it);
    player->disconnect(this);
    // Deletion is deferred because this can run inside the player's own signal.
    player->deleteLater();
}

} // namespace ostrel
