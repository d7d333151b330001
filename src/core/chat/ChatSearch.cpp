#include "chat/ChatSearch.h"

#include <QRegularExpression>

#include "message/PartRules.h"
#include "model/PromptAnswers.h"

namespace ostrel::chatsearch {

namespace {

void appendFolded(QString& out, char32_t c, qsizetype start, qsizetype end, QList<qsizetype>* from,
                  QList<qsizetype>* to)
{
    const auto push = [&](QChar unit) {
        out.append(unit);
        if (from) {
            from->append(start);
            to->append(end);
        }
    };
    if (c < 0x80) {
        push(QChar(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c)));
        return;
    }
    const QString one = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    for (qsizetype i = 0; i < one.size();) {
        char32_t d = one.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(d) && i + 1 < one.size() && one.at(i + 1).isLowSurrogate()) {
            d = QChar::surrogateToUcs4(one.at(i), one.at(i + 1));
            width = 2;
        }
        i += width;
        const QChar::Category category = QChar::category(d);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        const char32_t folded = QChar::toCaseFolded(d);
        if (QChar::requiresSurrogates(folded)) {
            push(QChar(QChar::highSurrogate(folded)));
            push(QChar(QChar::lowSurrogate(folded)));
        } else {
            push(QChar(char16_t(folded)));
        }
    }
}

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    return pattern;
}

} // namespace

QString fold(QStringView text, QList<qsizetype>* from, QList<qsizetype>* to)
{
    QString out;
    out.reserve(text.size());
    if (from) {
        from->clear();
        to->clear();
        from->reserve(text.size());
        to->reserve(text.size());
    }
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        appendFolded(out, c, i, i + width, from, to);
        i += width;
    }
    return out;
}

bool contains(QStringView text, QStringView query)
{
    if (query.isEmpty())
        return false;
    const QString q = fold(query);
    return !q.isEmpty() && fold(text).contains(q);
}

QList<Range> matchRanges(QStringView text, QStringView query)
{
    QList<Range> out;
    const QString q = fold(query);
    if (q.isEmpty())
        return out;
    QList<qsizetype> from;
    QList<qsizetype> to;
    const QString folded = fold(text, &from, &to);
    qsizetype at = 0;
    while (at < folded.size()) {
        const qsizetype found = folded.indexOf(q, at);
        if (found < 0)
            break;
        const qsizetype last = found + q.size() - 1;
        // Accents written as separate marks after the match belong to it.
        qsizetype end = to.at(last);
        while (end < text.size() && QChar::category(text.at(end).unicode()) == QChar::Mark_NonSpacing)
            ++end;
        out.append(Range{from.at(found), end - from.at(found)});
        at = found + q.size();
        // A match that ends inside a source character that folded to several
        // units must not start the next one inside the same character.
        while (at < folded.size() && from.at(at) < to.at(last))
            ++at;
    }
    return out;
}

QString strippedSearchText(const QString& text)
{
    static const QRegularExpression marks(QStringLiteral("[*`]|~~"));
    QString out = text;
    out.replace(linkPattern(), QStringLiteral("\\1"));
    out.remove(marks);
    return out;
}

bool textMatchesSearch(const QString& query, const QString& text)
{
    if (query.isEmpty())
        return false;
    const QString q = fold(query);
    if (q.isEmpty())
        return false;
    return fold(text).contains(q) || fold(strippedSearchText(text)).contains(q);
}

int searchLineCount(const QString& text, bool wraps)
{
    if (wraps)
        return partrules::estimatedLineCount(text);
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
    if (total < 2)
        return 0;
    const QString before = text.first(ranges.first().start);
    const int lines = wraps ? partrules::estimatedLineCount(before) : int(before.count(u'\n')) + 1;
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
    if (q.isEmpty())
        return out;
    for (const Message& message : messages) {
        if (anySearchable(message, [&](const QString& text) { return fold(text).contains(q); }))
            out.append(message.id);
    }
    return out;
}

} // namespace ostrel::chatsearch
