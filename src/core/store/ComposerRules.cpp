/*
 * Builds the texts the composer shows after a take-back: the joined draft, and one notice with a
 * sentence for each kind of loss.
 */
#include "store/ComposerRules.h"

namespace ostrel {

QString draftAfterTakeBack(const QString& messageText, const QString& draft)
{
    const QString kept = draft.trimmed();
    // A blank draft adds no separator. Text "Hi" with draft " more " gives "Hi", a blank line and
    // "more".
    if (kept.isEmpty())
        return messageText;
    return messageText + QStringLiteral("\n\n") + kept;
}

std::optional<QString> TakeBackShortfall::notice() const
{
    // Collected as a list so that the final join puts a single space between just the sentences
    // that apply.
    QStringList sentences;
    if (!removedFiles.isEmpty()) {
        // The wording follows the count: "a.txt" alone reads "it", while "a.txt, b.txt" reads
        // "them".
        const bool one = removedFiles.size() == 1;
        sentences.append(QStringLiteral("Could not bring back ") + removedFiles.join(QStringLiteral(", "))
                         + (one ? QStringLiteral(": the server no longer has it.")
                                : QStringLiteral(": the server no longer has them.")));
    }
    if (!unloadedPreviews.isEmpty()) {
        const bool one = unloadedPreviews.size() == 1;
        sentences.append(QStringLiteral("Could not load ") + unloadedPreviews.join(QStringLiteral(", "))
                         + (one ? QStringLiteral(" from the server; it stays attached without a preview.")
                                : QStringLiteral(" from the server; they stay attached without a preview.")));
    }
    if (quoteNotRestored)
        sentences.append(QStringLiteral("The message’s quote was not put back, since the message box already "
                                        "quotes something."));
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(u' ');
}

} // namespace ostrel
