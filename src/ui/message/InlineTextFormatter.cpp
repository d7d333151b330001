#include "InlineTextFormatter.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>

#include "common/Following.h"
#include "message/TextMatch.h"

namespace ostrel {

namespace {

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
    if (m_markdown == markdown && !m_inline.text.isNull())
        return;
    m_markdown = markdown;
    if (!render())
        emit markdownChanged();
}

bool InlineTextFormatter::render()
{
    InlineText next = inlinemarkdown::render(m_markdown, m_router ? m_router->fileRules() : nullptr);
    if (next.text.isNull())
        next.text = QLatin1StringView("");
    if (next == m_inline && !m_inline.text.isNull())
        return false;
    m_inline = std::move(next);
    emit markdownChanged();
    apply();
    return true;
}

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
    if (m_router && m_router->fileRules())
        render();
}

void InlineTextFormatter::apply()
{
    if (!m_document || !m_document->textDocument())
        return;
    QTextDocument* doc = m_document->textDocument();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setCharFormat(QTextCharFormat());

    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const InlineRun& run : m_inline.runs) {
        QTextCharFormat f;
        if (run.style & InlineRun::emphasis)
            f.setFontItalic(true);
        if (run.style & InlineRun::strong)
            f.setFontWeight(QFont::DemiBold);
        if (run.style & InlineRun::strike)
            f.setFontStrikeOut(true);
        if (run.style & InlineRun::code) {
            f.setFontFamilies(mono.families());
            f.setFontFixedPitch(true);
            if (m_codeSize > 0)
                f.setFontPointSize(m_codeSize * 0.75); // logical pixels to points at 96 dpi
            f.setBackground(m_codeBackground);
        }
        if (run.style & InlineRun::muted)
            f.setForeground(m_mutedColor);
        if (run.link >= 0) {
            f.setAnchor(true);
            f.setAnchorHref(anchorPrefix + QString::number(run.link));
            f.setForeground(m_linkColor);
            f.setFontUnderline(true);
        }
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
    if (!matches.isEmpty()) {
        QTextCharFormat marked;
        marked.setBackground(m_highlightColor);
        for (const textmatch::Range& range : matches) {
            QTextCursor at(doc);
            at.setPosition(int(range.start));
            at.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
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

int InlineTextFormatter::linkIndex(const QString& anchor) const
{
    if (!anchor.startsWith(anchorPrefix))
        return -1;
    bool ok = false;
    const int index = anchor.sliced(anchorPrefix.size()).toInt(&ok);
    return ok && index >= 0 && index < m_inline.links.size() ? index : -1;
}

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

QString InlineTextFormatter::anchorOfText(const QString& text) const
{
    for (const InlineRun& run : m_inline.runs) {
        if (run.link >= 0 && m_inline.text.mid(run.start, run.length).contains(text))
            return anchorPrefix + QString::number(run.link);
    }
    return QString();
}

} // namespace ostrel
