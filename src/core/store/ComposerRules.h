#pragma once
// Pure rules of an agent's composer that the store's operations share: the
// draft that a message taken back for editing leaves, and what the user is
// told about the parts of such a message that could not come back.

#include <optional>

#include <QString>
#include <QStringList>

namespace ostrel {

// The message's text first and, when the draft holds more than spaces and
// line breaks, a blank line and the draft trimmed at both ends.
QString draftAfterTakeBack(const QString& messageText, const QString& draft);

// What came back short when a queued message was taken back into the
// composer: files the server no longer has, pictures whose preview could not
// be loaded (they stay attached), and the message's own quote when the
// composer already had another one. None when nothing came back short.
struct TakeBackShortfall {
    QStringList removedFiles;
    QStringList unloadedPreviews;
    bool quoteNotRestored = false;

    bool isEmpty() const { return removedFiles.isEmpty() && unloadedPreviews.isEmpty() && !quoteNotRestored; }
    std::optional<QString> notice() const;
};

} // namespace ostrel
