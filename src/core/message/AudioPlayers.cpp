#include "message/AudioPlayers.h"

#include <algorithm>

#include <QMetaProperty>

namespace ostrel {

AudioPlayers::AudioPlayers(QObject* parent) : QObject(parent) {}

QObject* AudioPlayers::playerFor(const QUrl& source) const
{
    const auto it = m_kept.constFind(source);
    return it == m_kept.cend() ? nullptr : it->player.data();
}

void AudioPlayers::keep(const QUrl& source, QObject* player)
{
    if (!player)
        return;
    if (QObject* old = playerFor(source); old && old != player) {
        // A second player for one source replaces the first.
        old->disconnect(this);
        old->deleteLater();
    }
    player->setParent(this);
    const int playing = player->metaObject()->indexOfProperty("playing");
    if (playing >= 0) {
        const QMetaProperty property = player->metaObject()->property(playing);
        if (property.hasNotifySignal()) {
            const int slot = metaObject()->indexOfSlot("playingChanged()");
            QMetaObject::connect(player, property.notifySignalIndex(), this, slot, Qt::UniqueConnection);
        }
    }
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
    it->holders = std::max(0, it->holders - 1);
    settle(source);
}

bool AudioPlayers::isPlaying(const QObject* player)
{
    return player && player->property("playing").toBool();
}

void AudioPlayers::playingChanged()
{
    QObject* player = sender();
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
    if (it->holders > 0 || isPlaying(it->player))
        return;
    QObject* player = it->player;
    m_kept.erase(it);
    player->disconnect(this);
    player->deleteLater();
}

} // namespace ostrel
