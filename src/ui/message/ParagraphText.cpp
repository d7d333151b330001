#include "ParagraphText.h"

#include <cmath>

#include <QPainter>

#include "common/Following.h"

namespace ostrel {

ParagraphText::ParagraphText(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    m_layout.setFont(m_font);
}

void ParagraphText::setMarkdown(const QString& markdown)
{
    if (m_markdown == markdown && !m_inline.text.isNull())
        return;
    m_grows = m_grows || (!m_markdown.isEmpty() && markdown.size() > m_markdown.size() && markdown.startsWith(m_markdown));
    m_markdown = markdown;
    render();
}

void ParagraphText::render()
{
    InlineText next = inlinemarkdown::render(m_markdown, m_router ? m_router->fileRules() : nullptr);
    if (next.text.isNull())
        next.text = QLatin1StringView("");
    if (next == m_inline)
        return;
    m_inline = std::move(next);
    layOut();
    emit markdownChanged();
}

void ParagraphText::layOut()
{
    // Line breaks in the text are kept inside the one paragraph (U+2028), as
    // the text item keeps them.
    QString text = m_inline.text;
    text.replace(u'\n', QChar(QChar::LineSeparator));
    QList<QTextLayout::FormatRange> formats;
    for (const InlineRun& run : m_inline.runs) {
        QTextCharFormat format = InlineTextFormatter::formatOf(run, m_looks);
        if (!format.properties().isEmpty())
            formats.append({int(run.start), int(run.length), std::move(format)});
    }
    const qreal before = m_layout.height();
    m_layout.setText(text, formats);
    const qreal after = m_layout.height();
    setImplicitWidth(m_layout.naturalWidth());
    setImplicitHeight(after);
    sizeTexture();
    const qreal top = std::floor(m_layout.changedFrom());
    update(QRect(0, int(top), int(std::ceil(width())), int(std::ceil(std::max(before, after) - top)) + 1));
}

void ParagraphText::sizeTexture()
{
    // A paragraph that grows (a streaming reply's) has a texture that grows
    // in steps of several lines: a new size is a new texture drawn whole,
    // and the paragraph gains a line every few deltas. Below the text it is
    // left clear. Any other paragraph's is its own size.
    if (!m_grows) {
        setContentsSize(QSize());
        return;
    }
    constexpr int step = 128;
    const int height = int(std::ceil(std::max(m_layout.height(), this->height())));
    setContentsSize(QSize(int(std::ceil(width())), (height / step + 1) * step));
}

void ParagraphText::paint(QPainter* painter)
{
    painter->setPen(m_color);
    const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();
    m_layout.draw(painter, QPointF(0, 0), clip);
}

void ParagraphText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        m_layout.setWidth(newGeometry.width());
        setImplicitHeight(m_layout.height());
        sizeTexture();
        update();
    }
}

void ParagraphText::setFont(const QFont& font)
{
    if (m_font == font)
        return;
    m_font = font;
    m_layout.setFont(font);
    setImplicitWidth(m_layout.naturalWidth());
    setImplicitHeight(m_layout.height());
    sizeTexture();
    update();
    emit fontChanged();
}

void ParagraphText::setColor(const QColor& colour)
{
    if (m_color == colour)
        return;
    m_color = colour;
    update();
    emit looksChanged();
}

void ParagraphText::setLinkColor(const QColor& colour)
{
    if (m_looks.linkColor == colour)
        return;
    m_looks.linkColor = colour;
    layOut();
    emit looksChanged();
}

void ParagraphText::setCodeBackground(const QColor& colour)
{
    if (m_looks.codeBackground == colour)
        return;
    m_looks.codeBackground = colour;
    layOut();
    emit looksChanged();
}

void ParagraphText::setMutedColor(const QColor& colour)
{
    if (m_looks.mutedColor == colour)
        return;
    m_looks.mutedColor = colour;
    layOut();
    emit looksChanged();
}

void ParagraphText::setCodeSize(double size)
{
    if (m_looks.codeSize == size)
        return;
    m_looks.codeSize = size;
    layOut();
    emit looksChanged();
}

void ParagraphText::setRouter(LinkRouter* router)
{
    if (m_router == router)
        return;
    m_router = router;
    // Paths become links (or stop being links) as the file rules learn more.
    follow(m_routerConnections, router, this, &ParagraphText::render, &LinkRouter::fileRulesChanged);
    emit routerChanged();
    if (m_router && m_router->fileRules())
        render();
}

} // namespace ostrel
