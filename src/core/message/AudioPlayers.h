#pragma once
// AudioPlayers: the audio players the chat rows make, kept apart from the
// rows so that a file that is playing goes on playing when its row scrolls
// out of the view, and the row finds the same player when it comes back.
//
// A row makes its player with this object as parent and registers it with
// `keep`, or finds one kept for its source with `playerFor`; it `hold`s the
// player while it shows it and `release`s it when it goes. A player that no
// row holds is let go at once when it is not playing, else when it stops.
//
// One per QML engine; main thread only.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "message/KeptPlayer.h"

namespace ostrel {

class AudioPlayers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AudioPlayers(QObject* parent = nullptr);

    // The player kept for `source`, or null.
    Q_INVOKABLE ostrel::KeptPlayer* playerFor(const QUrl& source) const;
    // Takes `player`, made for `source`, and holds it once for its row.
    Q_INVOKABLE void keep(const QUrl& source, ostrel::KeptPlayer* player);
    Q_INVOKABLE void hold(const QUrl& source);
    Q_INVOKABLE void release(const QUrl& source);

    int count() const { return int(m_kept.size()); }

private:
    struct Kept {
        QPointer<KeptPlayer> player;
        int holders = 0;
    };
    void playingChanged(const KeptPlayer* player);
    // Lets go of the player of `source` when no row holds it and it is silent.
    void settle(const QUrl& source);

    QHash<QUrl, Kept> m_kept;
};

} // namespace ostrel
