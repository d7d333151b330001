/*
 * Renders inline Markdown, or plain text, into styled runs and writes them into a Qt text
 * document. A change of source or file rules goes through render(), which either appends the new
 * tail with append() or rewrites everything with apply(); a change of looks, search query or
 * document goes straight to apply(). The last result stays in `m_inline`, and links are written
 * into the document as indexes into it, so an anchor is meaningful just for the current result.
 * `m_plainInDocument` records whether the document holds the runs without search marks, which
 * append() relies on.
 */
#include "InlineTextFormatter.h"

#include <utility>

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>

#include "common/Following.h"
#include "message/TextMatch.h"

namespace ostrel {

namespace {

// An anchor holds a position in the list of links and not the address: "link:2" is
// `m_inline.links[2]`. formatOf() and anchorOfText() write this form and linkIndex() reads it.
const QString anchorPrefix = QStringLiteral("link:");

} // namespace

InlineTextFormatter::InlineTextFormatter(QObject* parent)
    : QObject(parent)
{
}

void InlineTextFormatter::setDocument(QQuickTextDocument* document)
{
    if (m_document == document)
        return;
    m_document = document;
    emit documentChanged();
    apply();
}

void InlineTextFormatter::setMarkdown(const QString& markdown)
{
    // A null text means nothing was rendered yet, so a first call with an empty string still goes
    // through.
    if (m_markdown == markdown && !m_inline.text.isNull())
        return;
    m_markdown = markdown;
    // render() emits the signal itself when the result changed. Here it is emitted for a source
    // that changed but renders the same, so one change gives one signal.
    if (!render())
        emit markdownChanged();
}

void InlineTextFormatter::setPlain(bool plain)
{
    if (m_plain == plain)
        return;
    m_plain = plain;
    if (!render())
        emit markdownChanged();
}

// Returns true when the result was replaced and markdownChanged emitted, false when it came out
// the same and the document was left alone.
bool InlineTextFormatter::render()
{
    InlineText next;
    // apply() inserts run by run, so plain text needs one run spanning it all or nothing would
    // appear.
    if (m_plain) {
        next.text = m_markdown;
        if (!m_markdown.isEmpty())
            next.runs.append(InlineRun{0, m_markdown.size()});
    } else {
        next = inlinemarkdown::render(m_markdown, m_router ? m_router->fileRules() : nullptr);
    }
    // A finished render must not leave the text null, as null stands for "not rendered yet" in the
    // test below and in setMarkdown().
    if (next.text.isNull())
        next.text = QLatin1StringView("");
    if (next == m_inline && !m_inline.text.isNull())
        return false;
    // The old result is kept for append() to compare with. Listeners to markdownChanged run before
    // the document is updated.
    InlineText shown = std::exchange(m_inline, std::move(next));
    emit markdownChanged();
    // A streaming reply grows at its end: only the new text goes in.
    if (!append(shown))
        apply();
    return true;
}

// Adds the new tail when the new result is the shown one plus more at its end; otherwise it
// returns false with the document untouched and render() falls back to apply(). A search query
// rules it out, because new text may hold matches to mark.
bool InlineTextFormatter::append(const InlineText& shown)
{
    if (!m_plainInDocument || !m_highlight.isEmpty() || !m_document || !m_document->textDocument() || shown.runs.isEmpty()
        || m_inline.runs.size() < shown.runs.size() || m_inline.text.size() <= shown.text.size()
        || !m_inline.text.startsWith(shown.text))
        return false;
    const qsizetype last = shown.runs.size() - 1;
    // Runs before the last must be identical, as their text is already in the document with its
    // format. The last one may have grown, but with the same start, style and link.
    for (qsizetype i = 0; i < last; ++i) {
        if (m_inline.runs[i] != shown.runs[i])
            return false;
    }
    const InlineRun& before = shown.runs[last];
    const InlineRun& now = m_inline.runs[last];
    if (now.start != before.start || now.style != before.style || now.link != before.link
        || now.length < before.length)
        return false;

    QTextCursor cursor(m_document->textDocument());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const auto insert = [&](const InlineRun& run, qsizetype from) {
        // `from` is the first character not yet in the document. If the last run grew from 0..5 to
        // 0..9, this takes 4 characters from 5; if it didn't grow, the piece is empty and skipped.
        QString piece = m_inline.text.mid(from, run.start + run.length - from);
        piece.replace(u'\n', QChar(QChar::LineSeparator));
        if (!piece.isEmpty())
            cursor.insertText(piece, formatOf(run));
    };
    insert(now, before.start + before.length);
    for (qsizetype i = last + 1; i < m_inline.runs.size(); ++i)
        insert(m_inline.runs[i], m_inline.runs[i].start);
    cursor.endEditBlock();
    return true;
}

InlineLooks InlineTextFormatter::looks() const
{
    return {m_linkColor, m_codeBackground, m_mutedColor, m_codeSize};
}

QTextCharFormat InlineTextFormatter::formatOf(const InlineRun& run) const
{
    return formatOf(run, looks());
}

QTextCharFormat InlineTextFormatter::formatOf(const InlineRun& run, const InlineLooks& looks)
{
    QTextCharFormat f;
    if (run.style & InlineRun::emphasis)
        f.setFontItalic(true);
    if (run.style & InlineRun::strong)
        f.setFontWeight(QFont::DemiBold);
    if (run.style & InlineRun::strike)
        f.setFontStrikeOut(true);
    if (run.style & InlineRun::code) {
        const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setFontFamilies(mono.families());
        f.setFontFixedPitch(true);
        // A size of 16 gives 12 points; zero or less leaves the document's own font size.
        if (looks.codeSize > 0)
            f.setFontPointSize(looks.codeSize * 0.75); // logical pixels to points at 96 dpi
        f.setBackground(looks.codeBackground);
    }
    if (run.style & InlineRun::muted)
        f.setForeground(looks.mutedColor);
    // Comes after the muted colour on purpose: a run that is both muted and a link ends in the
    // link colour. A negative index means no link.
    if (run.link >= 0) {
        f.setAnchor(true);
        f.setAnchorHref(anchorPrefix + QString::number(run.link));
        f.setForeground(looks.linkColor);
        f.setFontUnderline(true);
    }
    return f;
}

// Colours and sizes are stored in the document's character formats, so this and the other look
// setters have to rewrite the text for a change to show.
void InlineTextFormatter::setLinkColor(const QColor& colour)
{
    if (m_linkColor == colour)
        return;
    m_linkColor = colour;
    emit looksChanged();
    apply();
}

void InlineTextFormatter::setCodeBackground(const QColor& colour)
{
    if (m_codeBackground == colour)
        return;
    m_codeBackground = colour;
    emit looksChanged();
    apply();
}

void InlineTextFormatter::setMutedColor(const QColor& colour)
{
    if (m_mutedColor == colour)
        return;
    m_mutedColor = colour;
    emit looksChanged();
    apply();
}

void InlineTextFormatter::setCodeSize(double size)
{
    if (m_codeSize == size)
        return;
    m_codeSize = size;
    emit looksChanged();
    apply();
}

void InlineTextFormatter::setHighlight(const QString& query)
{
    if (m_highlight == query)
        return;
    m_highlight = query;
    // Applied before the signal, so that a listener finds the match count for the new query.
    apply();
    emit highlightChanged();
}

void InlineTextFormatter::setHighlightColor(const QColor& colour)
{
    if (m_highlightColor == colour)
        return;
    m_highlightColor = colour;
    emit looksChanged();
    apply();
}

void InlineTextFormatter::setRouter(LinkRouter* router)
{
    if (m_router == router)
        return;
    m_router = router;
    // Paths become links (or stop being links) as the file rules learn more.
    follow(m_routerConnections, router, this, &InlineTextFormatter::render, &LinkRouter::fileRulesChanged);
    emit routerChanged();
    // Without rules yet, rendering waits for fileRulesChanged.
    if (m_router && m_router->fileRules())
        render();
}

void InlineTextFormatter::apply()
{
    // Cleared first, so that leaving early for want of a document doesn't let append() build on
    // text that was not written.
    m_plainInDocument = false;
    if (!m_document || !m_document->textDocument())
        return;
    QTextDocument* doc = m_document->textDocument();
    QTextCursor cursor(doc);
    // One edit block makes the removal, the new text and the marks a single change to the
    // document.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setCharFormat(QTextCharFormat());

    for (const InlineRun& run : m_inline.runs) {
        const QTextCharFormat f = formatOf(run);
        // Line breaks in the text are kept as line breaks inside one block
        // (U+2028), so the document never splits it into paragraphs.
        QString piece = m_inline.text.mid(run.start, run.length);
        piece.replace(u'\n', QChar(QChar::LineSeparator));
        cursor.insertText(piece, f);
    }
    // Search matches are marked over the styled text, so they keep the
    // runs' own looks.
    const QList<textmatch::Range> matches =
        m_highlight.isEmpty() ? QList<textmatch::Range>() : textmatch::matchRanges(m_inline.text, m_highlight);
    m_highlightCount = int(matches.size());
    // With marks in the document, append() must not extend it, as text added there could take part
    // in a match.
    m_plainInDocument = matches.isEmpty();
    if (!matches.isEmpty()) {
        QTextCharFormat marked;
        marked.setBackground(m_highlightColor);
        for (const textmatch::Range& range : matches) {
            QTextCursor at(doc);
            // Match positions count characters of `m_inline.text`. They fit the document because
            // each line break was swapped for exactly one character: a range at 4 of length 3
            // selects 4 to 7. Runs that left gaps in the text would shift them.
            at.setPosition(int(range.start));
            at.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
            // Merging sets just the background, so weight, links and colours stay; inside code the
            // mark replaces the code background.
            at.mergeCharFormat(marked);
        }
    }
    // The text is one block. Its layout keeps its shaped glyphs, so drawing
    // the text after a change does not shape the whole block again: a
    // streaming reply changes its last paragraph many times a second.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    cursor.endEditBlock();
}

// Gives -1 for a foreign anchor, a bad number or an index past the end, as an anchor from an
// earlier, longer result may have. With three links "link:2" gives 2 and "link:3" gives -1.
int InlineTextFormatter::linkIndex(const QString& anchor) const
{
    if (!anchor.startsWith(anchorPrefix))
        return -1;
    bool ok = false;
    const int index = anchor.sliced(anchorPrefix.size()).toInt(&ok);
    return ok && index >= 0 && index < m_inline.links.size() ? index : -1;
}

// Does nothing for an unknown anchor or without a router. The link's `madeByApp` flag goes along
// with its address for the router to use.
void InlineTextFormatter::activate(const QString& anchor)
{
    const int index = linkIndex(anchor);
    if (index < 0 || !m_router)
        return;
    const InlineLink& link = m_inline.links[index];
    m_router->open(link.url, link.madeByApp);
}

QString InlineTextFormatter::addressOf(const QString& anchor) const
{
    const int index = linkIndex(anchor);
    return index < 0 ? QString() : m_inline.links[index].url.toString();
}

// Looks at one run at a time and returns the first link run containing the text, in the form
// activate() and addressOf() take. Text that spans two runs, such as a link partly in bold, isn't
// found; an empty text matches the first link.
QString InlineTextFormatter::anchorOfText(const QString& text) const
{
    for (const InlineRun& run : m_inline.runs) {
        if (run.link >= 0 && m_inline.text.mid(run.start, run.length).contains(text))
            return anchorPrefix + QString::number(run.link);
    }
    return QString();
}

} // namespace ostrel
