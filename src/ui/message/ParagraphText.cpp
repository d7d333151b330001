#include "ParagraphText.h"

#include <cmath>

#include <QAccessible>
#include <QPainter>

#include "common/Following.h"

namespace ostrel {

ParagraphText::ParagraphText(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    m_layout.setFont(m_font);
    setAcceptHoverEvents(true);
}

void ParagraphText::setMarkdown(const QString& markdown)
{
    if (m_markdown == markdown && !m_inline.text.isNull())
        return;
    m_grows = m_grows || (!m_markdown.isEmpty() && markdown.size() > m_markdown.size() && markdown.startsWith(m_markdown));
    m_markdown = markdown;
    render();
}

void ParagraphText::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // Laid out once with everything the item was made with, not once per property.
    render();
    // Assistive technology reads text through the selectable text item.
    if (!m_textItem && (!m_highlight.isEmpty() || QAccessible::isActive()))
        emit textWanted();
}

void ParagraphText::render()
{
    if (!isComponentComplete())
        return;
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
    if (!isComponentComplete() || m_textItem)
        return;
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
    updateImplicitSize();
    sizeTexture();
    const qreal top = std::floor(m_layout.changedFrom() + m_topPadding);
    update(QRect(0, int(top), int(std::ceil(width())), int(std::ceil(std::max(before, after) + m_topPadding - top)) + 1));
}

void ParagraphText::updateImplicitSize()
{
    if (m_textItem) {
        // A wrapping text item works its natural width out only when asked:
        // asked only where it is needed.
        setImplicitWidth(m_natural ? m_textItem->implicitWidth() : 0);
        setImplicitHeight(m_textItem->implicitHeight());
        return;
    }
    setImplicitWidth(m_natural ? m_layout.unwrappedWidth() : m_layout.naturalWidth());
    setImplicitHeight(m_layout.height() + m_topPadding);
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
    const int height = int(std::ceil(std::max(m_layout.height() + m_topPadding, this->height())));
    setContentsSize(QSize(int(std::ceil(width())), (height / step + 1) * step));
}

void ParagraphText::paint(QPainter* painter)
{
    if (m_textItem)
        return;
    painter->setPen(m_color);
    const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();
    m_layout.draw(painter, QPointF(0, m_topPadding), clip.translated(0, -m_topPadding));
}

void ParagraphText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width() && !m_textItem) {
        m_layout.setWidth(newGeometry.width());
        updateImplicitSize();
        sizeTexture();
        update();
    }
}

void ParagraphText::hoverEnterEvent(QHoverEvent* event)
{
    event->accept();
    if (!m_textItem)
        emit textWanted();
}

void ParagraphText::setHighlight(const QString& query)
{
    if (m_highlight == query)
        return;
    m_highlight = query;
    emit highlightChanged();
    if (!m_highlight.isEmpty() && !m_textItem && isComponentComplete())
        emit textWanted();
}

void ParagraphText::setTextItem(QQuickItem* item)
{
    if (m_textItem == item)
        return;
    m_textItem = item;
    follow(m_textItemConnections, item, this, &ParagraphText::updateImplicitSize, &QQuickItem::implicitWidthChanged,
           &QQuickItem::implicitHeightChanged);
    if (item) {
        // The lines are the text item's now.
        m_layout.setText(QString(), {});
    } else {
        layOut();
    }
    setAcceptHoverEvents(!item);
    setFlag(ItemHasContents, !item);
    updateImplicitSize();
    update();
    emit textItemChanged();
}

void ParagraphText::setNatural(bool natural)
{
    if (m_natural == natural)
        return;
    m_natural = natural;
    m_layout.setMeasuresUnwrapped(natural);
    updateImplicitSize();
    update();
    emit naturalChanged();
}

void ParagraphText::setTopPadding(double padding)
{
    if (m_topPadding == padding)
        return;
    m_topPadding = padding;
    updateImplicitSize();
    update();
    emit topPaddingChanged();
}

void ParagraphText::setFont(const QFont& font)
{
    if (m_font == font)
        return;
    m_font = font;
    m_layout.setFont(font);
    updateImplicitSize();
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
