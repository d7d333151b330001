/*
 * Finds which messages contain a query and how far down a message its first hit lies. One path
 * folds the query once and runs each message's texts past it until one matches, collecting ids.
 * The other asks the text matcher for ranges and turns the first range's start into a fraction of
 * the text's lines. The two share no state; an empty query gives no ids in the one and 0 in the
 * other.
 */
#include "chat/ChatSearch.h"

#include "message/PartRules.h"
#include "model/PromptAnswers.h"

namespace ostrel::chatsearch {

using textmatch::fold;
using textmatch::matchRanges;
using textmatch::Range;
using textmatch::strippedSearchText;

int searchLineCount(const QString& text, bool wraps)
{
    if (wraps)
        return partrules::estimatedLineCount(text);
    // Empty text is one line, and a closing line feed opens another, so "a\n" counts 2.
    return int(text.count(u'\n')) + 1;
}

double searchMatchPlace(const QString& query, const QString& text, bool wraps)
{
    if (query.isEmpty())
        return 0;
    const QList<Range> ranges = matchRanges(text, query);
    if (ranges.isEmpty())
        return 0;
    const int total = searchLineCount(text, wraps);
    // A single line has only its top to show, and leaving here keeps a zero total out of the
    // division.
    if (total < 2)
        return 0;
    const QString before = text.first(ranges.first().start);
    const int lines = wraps ? partrules::estimatedLineCount(before) : int(before.count(u'\n')) + 1;
    // For unwrapped "a\nb\nfoo" and the query "foo", two line feeds lie before the match, so lines
    // is 3 and the place is 2/3.
    return double(lines - 1) / double(total);
}

namespace {

// The texts of a message that search looks at, in order, until one matches.
template <class Visit>
bool anySearchable(const Message& message, Visit matches)
{
    if (matches(message.text) || matches(strippedSearchText(message.text)))
        return true;
    for (const FileAttachment& file : message.attachments) {
        if (matches(file.name))
            return true;
    }
    for (const PlacedPart& placed : message.parts) {
        const Part::Value& value = placed.part.value;
        if (const auto* prompt = std::get_if<PromptPart>(&value)) {
            if (matches(prompt->title) || (prompt->detail && matches(*prompt->detail))
                || (prompt->code && matches(*prompt->code)) || matches(summaryText(*prompt)))
                return true;
            for (const PromptQuestion& question : prompt->questions) {
                if (matches(question.question))
                    return true;
            }
        } else if (const auto* card = std::get_if<CardPart>(&value)) {
            if ((card->title && matches(*card->title))
                || (card->body && (matches(*card->body) || matches(strippedSearchText(*card->body)))))
                return true;
            for (const CardField& field : card->fields.value_or(QList<CardField>())) {
                if (matches(field.label) || matches(field.value))
                    return true;
            }
        } else if (const auto* code = std::get_if<CodePart>(&value)) {
            if (matches(code->code) || (code->title && matches(*code->title)))
                return true;
        } else if (const auto* media = std::get_if<MediaPart>(&value)) {
            if ((media->caption && matches(*media->caption)) || matches(media->file.name))
                return true;
        }
    }
    return false;
}

} // namespace

QStringList messagesMatchingSearch(const QString& query, const QList<Message>& messages)
{
    QStringList out;
    const QString q = fold(query.trimmed());
    // Every text contains the empty string, so without this return a blank query would list all
    // messages.
    if (q.isEmpty())
        return out;
    for (const Message& message : messages) {
        if (anySearchable(message, [&](const QString& text) { return fold(text).contains(q); }))
            out.append(message.id);
    }
    return out;
}

} // namespace ostrel::chatsearch
