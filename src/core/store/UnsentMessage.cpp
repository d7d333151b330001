/*
 * Builds an unsent message from the composer's parts and lists the server ids of its files.
 */
#include "store/UnsentMessage.h"

namespace ostrel {

UnsentMessage UnsentMessage::compose(QString text, std::optional<Quote> quote, QList<PendingFile> files, bool queue)
{
    UnsentMessage message;
    message.id = QUuid::createUuid();
    message.text = std::move(text);
    message.quote = std::move(quote);
    message.files = std::move(files);
    message.queue = queue;
    return message;
}

QList<QString> UnsentMessage::attachmentIds() const
{
    QList<QString> ids;
    for (const PendingFile& file : files) {
        // Files without an attachment are skipped, so the list can be shorter than `files`.
        if (file.attachment)
            ids.append(file.attachment->id);
    }
    return ids;
}

} // namespace ostrel
