#pragma once
// KeptPlayer: a player that AudioPlayers keeps for the chat rows. The view's
// player (MediaPlayerAudio) is one and binds `playing` to its media player's
// state; AudioPlayers lets go of a player no row holds once it stops.
//
// Made in QML with AudioPlayers as parent; main thread only.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class KeptPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)

public:
    explicit KeptPlayer(QObject* parent = nullptr) : QObject(parent) {}

    bool playing() const { return m_playing; }
    void setPlaying(bool playing)
    {
        if (m_playing == playing)
            return;
        m_playing = playing;
        emit playingChanged();
    }

signals:
    void playingChanged();

private:
    bool m_playing = false;
};

} // namespace ostrel
