/*
 * Cuts a message text into blocks in one forward pass over its lines. The main loop tests a line
 * for fence, blank, heading, rule, quote, table and list item, in that order; a line none of them
 * claims waits in `pending` until a later line or the text's end flushes it as a paragraph. A
 * branch that takes several lines runs its own index ahead and hands it back to the loop.
 * Meanwhile `seen` records how far the decisions have looked, which becomes each block's reach.
 * Lines are views into the text, while blocks hold their own strings.
 */
#include "message/MarkdownBlock.h"

#include "message/TextChars.h"

namespace ostrel {

using namespace textchars;

namespace {

constexpr qsizetype maxOrderedDigits = 9;
constexpr int maxListLevel = 4;

QString joinLines(const QList<QStringView>& lines)
{
    qsizetype size = lines.isEmpty() ? 0 : lines.size() - 1;
    for (QStringView line : lines)
        size += line.size();
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += u'\n';
        out += lines[i];
    }
    return out;
}

bool isNumberChar(char32_t cp)
{
    return QChar::isNumber(cp);
}

} // namespace

MarkdownBlock MarkdownBlock::paragraph(QString text)
{
    MarkdownBlock b;
    b.kind = Kind::paragraph;
    b.text = std::move(text);
    return b;
}

MarkdownBlock MarkdownBlock::heading(int level, QString text)
{
    MarkdownBlock b;
    b.kind = Kind::heading;
    b.level = level;
    b.text = std::move(text);
    return b;
}

MarkdownBlock MarkdownBlock::code(std::optional<QString> language, QString text)
{
    MarkdownBlock b;
    b.kind = Kind::code;
    b.language = std::move(language);
    b.text = std::move(text);
    return b;
}

MarkdownBlock MarkdownBlock::list(QList<MarkdownItem> items)
{
    MarkdownBlock b;
    b.kind = Kind::list;
    b.items = std::move(items);
    return b;
}

MarkdownBlock MarkdownBlock::quote(QString text)
{
    MarkdownBlock b;
    b.kind = Kind::quote;
    b.text = std::move(text);
    return b;
}

MarkdownBlock MarkdownBlock::table(QStringList header, QList<QStringList> rows)
{
    MarkdownBlock b;
    b.kind = Kind::table;
    b.header = std::move(header);
    b.rows = std::move(rows);
    return b;
}

MarkdownBlock MarkdownBlock::rule()
{
    MarkdownBlock b;
    b.kind = Kind::rule;
    return b;
}

// Both fences are three characters long, which `parseLines` relies on when it drops three to get
// at the language.
std::optional<QLatin1StringView> MarkdownBlock::fenceOf(QStringView t)
{
    static constexpr QLatin1StringView backticks("```");
    static constexpr QLatin1StringView tildes("~~~");
    if (startsWithChars(t, backticks))
        return backticks;
    if (startsWithChars(t, tildes))
        return tildes;
    return std::nullopt;
}

// Counts the leading hashes for the level and wants a space right after them: "## Title ##" gives
// level 2 and "Title ##", while "#Title" and a run of seven hashes are refused.
std::optional<MarkdownBlock> MarkdownBlock::headingOf(QStringView t)
{
    qsizetype k = 0;
    while (k < t.size() && t[k] == u'#')
        ++k;
    if (k < 1 || k > 6)
        return std::nullopt;
    const QStringView rest = t.sliced(k);
    if (!isCharAt(rest, 0, u' '))
        return std::nullopt;
    return heading(int(k), trimmed(rest).toString());
}

// Three or more of one mark make a rule, with spaces ignored: "- - -" counts 3, "--" only 2, and
// "-*-" fails at its second mark.
bool MarkdownBlock::isRule(QStringView t)
{
    QChar first;
    int count = 0;
    for (QChar c : t) {
        if (c.isSpace())
            continue;
        if (count == 0) {
            if (c != u'-' && c != u'*' && c != u'_')
                return false;
            first = c;
        } else if (c != first) {
            return false;
        }
        ++count;
    }
    return count >= 3;
}

// Wants a bar as well as a dash, so a plain "---" under a line with a bar stays a rule. Colons are
// accepted but no alignment is kept, and the columns aren't counted against the header.
bool MarkdownBlock::isTableSeparator(QStringView line)
{
    const QStringView u = trimmed(line);
    if (!u.contains(u'-') || !u.contains(u'|'))
        return false;
    for (QChar c : u) {
        if (c != u'-' && c != u':' && c != u'|' && c != u' ')
            return false;
    }
    return true;
}

// Drops one outer bar at each end before splitting, as each would add an empty cell: "| a || b |"
// gives "a", "" and "b". The line must come trimmed, or a bar behind a space isn't seen as an
// outer one.
QStringList MarkdownBlock::tableCells(QStringView line)
{
    QStringView rest = line;
    if (rest.startsWith(u'|'))
        rest = rest.sliced(1);
    if (rest.endsWith(u'|'))
        rest.chop(1);
    QStringList cells;
    qsizetype from = 0;
    while (true) {
        const qsizetype bar = rest.indexOf(u'|', from);
        const QStringView piece = bar < 0 ? rest.sliced(from) : rest.sliced(from, bar - from);
        cells.append(trimmed(piece).toString());
        if (bar < 0)
            break;
        from = bar + 1;
    }
    return cells;
}

std::optional<MarkdownItem> MarkdownItem::parse(QStringView line)
{
    qsizetype at = 0;
    int width = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) {
        width += line[at] == u' ' ? 1 : 4;
        ++at;
    }
    const QStringView rest = line.sliced(at);
    if (rest.isEmpty())
        return std::nullopt;

    MarkdownItem item;
    // A tab counts as four columns and two columns make a level: a tab and two spaces are 6, so
    // level 3. Ten spaces would give 5 and are held at 4.
    item.level = std::min(width / 2, maxListLevel);

    const QChar first = rest[0];
    if ((first == u'-' || first == u'*' || first == u'+') && isCharAt(rest, 1, u' ')) {
        QStringView text = trimmed(rest.sliced(2));
        item.marker = QStringLiteral("•");
        if (startsWithChars(text, QLatin1StringView("[ ] "))) {
            item.marker = QStringLiteral("☐");
            text = text.sliced(4);
        } else if (startsWithChars(text, QLatin1StringView("[x] ")) || startsWithChars(text, QLatin1StringView("[X] "))) {
            item.marker = QStringLiteral("☑");
            text = text.sliced(4);
        }
        item.text = text.toString();
        return item;
    }

    // Ordered: a run of 1 to 9 number characters, "." or ")", a space.
    qsizetype end = 0;
    qsizetype digits = 0;
    while (end < rest.size()) {
        qsizetype units = 1;
        const char32_t cp = codePointAt(rest, end, &units);
        if (!isNumberChar(cp) || !endsAt(rest, end + units))
            break;
        end += units;
        ++digits;
    }
    if (digits < 1 || digits > maxOrderedDigits)
        return std::nullopt;
    if (!(isCharAt(rest, end, u'.') || isCharAt(rest, end, u')')) || !isCharAt(rest, end + 1, u' '))
        return std::nullopt;
    // Both styles are shown with a full stop: "12) x" has `end` 2, so the marker is "12." and the
    // text starts at 4.
    item.marker = rest.first(end).toString() + u'.';
    item.text = trimmed(rest.sliced(end + 2)).toString();
    return item;
}

QList<MarkdownBlock> MarkdownBlock::parse(QStringView source)
{
    return parseLines(source, nullptr);
}

QList<MarkdownBlock> MarkdownBlock::parseLines(QStringView source, QList<Span>* spans)
{
    // CR LF is a line end; a lone CR stays in the text.
    QString normalised;
    // The views in `lines` and `pending` point into `normalised` or `source`, so the copy has to
    // live as long as the whole function.
    QStringView text = source;
    if (source.contains(QLatin1StringView("\r\n"))) {
        normalised = source.toString();
        normalised.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
        text = normalised;
    }
    QList<QStringView> lines;
    lines.reserve(text.count(u'\n') + 1);
    for (qsizetype from = 0;;) {
        const qsizetype lf = text.indexOf(u'\n', from);
        if (lf < 0) {
            lines.append(text.sliced(from));
            break;
        }
        lines.append(text.sliced(from, lf - from));
        from = lf + 1;
    }

    const qsizetype count = lines.size();
    QList<MarkdownBlock> blocks;
    QList<QStringView> pending;
    qsizetype pendingFrom = 0;
    // The furthest line any decision so far has read; `count` once one found
    // the text's end. A block made while this stays above the last line
    // comes out the same whatever is appended.
    qsizetype seen = 0;
    const auto see = [&](qsizetype line) { seen = std::max(seen, std::min(line, count)); };
    // The reach is whatever `seen` holds at this moment, so a branch must call `see` for the lines
    // it read before it emits. Otherwise the block would look settled while later text could still
    // change it.
    const auto emitBlock = [&](MarkdownBlock block, qsizetype firstLine) {
        blocks.append(std::move(block));
        if (spans)
            spans->append(Span{firstLine, seen});
    };
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            emitBlock(paragraph(joinLines(pending)), pendingFrom);
            pending.clear();
        }
    };

    qsizetype i = 0;
    while (i < count) {
        const QStringView raw = lines[i];
        const QStringView t = trimmed(raw);
        see(i);

        if (const auto fence = fenceOf(t)) {
            flush();
            const QStringView language = trimmed(t.sliced(3));
            QList<QStringView> code;
            qsizetype j = i + 1;
            // Only the same kind of fence closes the code, so "~~~" inside backticks is kept.
            // Without a closing fence the code runs to the end, its reach is `count`, and `i`
            // becomes `count + 1`, which also ends the loop.
            while (j < count && !startsWithChars(trimmed(lines[j]), *fence))
                code.append(lines[j++]);
            see(j);
            emitBlock(MarkdownBlock::code(language.isEmpty() ? std::nullopt : std::optional(language.toString()),
                                          joinLines(code)),
                      i);
            i = j + 1;
            continue;
        }
        if (t.isEmpty()) {
            flush();
            ++i;
            continue;
        }
        if (auto h = headingOf(t)) {
            flush();
            emitBlock(std::move(*h), i);
            ++i;
            continue;
        }
        // Has to come before the list test, or "- - -" and "* * *" would be taken as bullets.
        if (isRule(t)) {
            flush();
            emitBlock(rule(), i);
            ++i;
            continue;
        }
        if (isCharAt(t, 0, u'>')) {
            flush();
            QList<QStringView> quoted;
            qsizetype j = i;
            while (j < count) {
                const QStringView u = trimmed(lines[j]);
                if (!isCharAt(u, 0, u'>'))
                    break;
                quoted.append(trimmed(u.sliced(1)));
                ++j;
            }
            see(j);
            emitBlock(quote(joinLines(quoted)), i);
            i = j;
            continue;
        }
        // Even a "no" depends on the next line: when "a | b" ends the text, a separator added
        // below it would turn it into a table.
        if (t.contains(u'|'))
            see(i + 1);
        if (t.contains(u'|') && i + 1 < count && isTableSeparator(lines[i + 1])) {
            flush();
            QList<QStringList> rows;
            qsizetype j = i + 2;
            while (j < count) {
                const QStringView u = trimmed(lines[j]);
                if (u.isEmpty() || !u.contains(u'|'))
                    break;
                rows.append(tableCells(u));
                ++j;
            }
            see(j);
            emitBlock(table(tableCells(t), std::move(rows)), i);
            i = j;
            continue;
        }
        if (auto first = MarkdownItem::parse(raw)) {
            flush();
            QList<MarkdownItem> items{std::move(*first)};
            qsizetype j = i + 1;
            while (j < count) {
                if (auto item = MarkdownItem::parse(lines[j])) {
                    items.append(std::move(*item));
                    ++j;
                    continue;
                }
                const QStringView u = trimmed(lines[j]);
                const QStringView line = lines[j];
                // An indented line that starts no item belongs to the item above, even if it looks
                // like a heading or a fence.
                if (!u.isEmpty() && (line.startsWith(u' ') || line.startsWith(u'\t'))) {
                    QString& last = items.last().text;
                    last += u'\n';
                    last += u;
                    ++j;
                    continue;
                }
                if (!u.isEmpty())
                    break;
                // One blank line may stand between items: "- a", blank, "- b" is one list, and two
                // blanks end it. The line after the blank decides, so it counts as read, and a
                // list followed by a blank last line reaches `count`.
                see(j + 1);
                if (j + 1 < count && MarkdownItem::parse(lines[j + 1])) {
                    ++j;
                    continue;
                }
                break;
            }
            see(j);
            emitBlock(list(std::move(items)), i);
            i = j;
            continue;
        }
        if (pending.isEmpty())
            pendingFrom = i;
        pending.append(raw);
        ++i;
    }
    // The last paragraph ended only because the text did, so more text could lengthen it; its
    // reach has to be `count`.
    see(count);
    flush();
    return blocks;
}

} // namespace ostrel
