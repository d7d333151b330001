#pragma once
// The cache of one-line message previews (messagetexts::plainPreviewText) by
// message id, read by the message map; the app's services own the app's one.
//
// The cache keeps, per message id, the text a preview was made from, so a
// message whose text changed (a streaming reply) gets a fresh preview. It is
// emptied whenever it holds more than `limit` entries at the moment one is
// stored, so it never holds more than `limit` + 1. Thread-safe: one mutex,
// held only for the map access; previews are made outside it.

#include <QHash>
#include <QMutex>
#include <QString>

#include "model/Message.h"

namespace ostrel {

class PreviewCache {
public:
    static constexpr qsizetype defaultLimit = 20'000;

    explicit PreviewCache(qsizetype limit = defaultLimit) : m_limit(limit) {}

    // The preview of the message's text, through the cache.
    QString preview(const Message& message) { return preview(message.id, message.text); }
    // The preview of `text`, the text of the message `id`, through the cache.
    QString preview(const QString& id, const QString& text);
    qsizetype count() const;

private:
    struct Entry {
        QString text;
        QString preview;
    };
    mutable QMutex m_mutex;
    const qsizetype m_limit;
    QHash<QString, Entry> m_entries;
};

} // namespace ostrel
