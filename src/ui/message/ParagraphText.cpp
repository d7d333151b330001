/*
 * Paints one markdown block as a picture, and asks through textWanted for a real text item when
 * the text is hovered or searched. A new text goes through render(), which makes m_inline from
 * m_markdown, then layOut(), which hands text and formats to m_layout and repaints what changed.
 * Both wait for componentComplete(), so properties may be set in any order before it. A paragraph
 * that has grown is painted by child strips instead of the item itself. While m_textItem is set,
 * only the marker is painted here.
 */
#include "ParagraphText.h"

#include <cmath>

#include <QAccessible>
#include <QPainter>

#include "common/Following.h"

namespace ostrel {

namespace {

// The height of a band of a growing paragraph: about two lines, so a delta
// repaints a small strip, in few enough items that a long reply adds few
// nodes to draw.
constexpr qreal bandHeight = 32;

// Asks `item` to repaint `area` (in its coordinates), or all of it. All of
// it is asked for as a rectangle: a null one stands for all of it only until
// a part is asked for as well, and a texture made anew for a new size is
// painted only where asked.
void repaintItem(QQuickPaintedItem* item, const QRectF& area)
{
    const QRectF all(QPointF(), item->size());
    // Rounded outwards to whole pixels, so a line that covers part of a pixel row is repainted
    // with it: 10.4 to 20.2 becomes 10 to 21.
    const QRect part = (area.isNull() ? all : area.intersected(all)).toAlignedRect();
    if (!part.isEmpty())
        item->update(part);
}

} // namespace

// A strip of a banded paragraph's picture, as wide as the paragraph.
class ParagraphText::Band : public QQuickPaintedItem {
public:
    explicit Band(ParagraphText* owner)
        : QQuickPaintedItem(owner)
        , m_owner(owner)
    {
        setAntialiasing(owner->antialiasing());
        setSmooth(owner->smooth());
    }

    // The band's y is its offset in the paragraph, so all strips draw from the owner's one layout
    // and hold no text of their own.
    void paint(QPainter* painter) override { m_owner->drawFrom(painter, y(), size()); }

private:
    ParagraphText* m_owner;
};

ParagraphText::ParagraphText(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    m_layout.setFont(m_font);
    setAcceptHoverEvents(true);
}

void ParagraphText::setMarkdown(const QString& markdown)
{
    // A null m_inline.text means nothing has been rendered yet, so even the same markdown goes on
    // to render().
    if (m_markdown == markdown && !m_inline.text.isNull())
        return;
    // Once set it stays set: "Hel" followed by "Hello" turns banding on, while a first text set
    // over an empty one does not.
    m_grows = m_grows || (!m_markdown.isEmpty() && markdown.size() > m_markdown.size() && markdown.startsWith(m_markdown));
    m_markdown = markdown;
    render();
}

void ParagraphText::setDocument(MarkdownDocument* document)
{
    if (m_document == document)
        return;
    m_document = document;
    // The index is passed as a function, so setBlockIndex() needs no new connections.
    follow(m_documentConnections, document, [this](MarkdownDocument* followed) {
        return followRow(followed, this, MarkdownDocument::TextRole, [this] { return m_blockIndex; },
                         [this] { readBlock(); });
    });
    emit documentChanged();
    readBlock();
}

void ParagraphText::setBlockIndex(int index)
{
    if (m_blockIndex == index)
        return;
    m_blockIndex = index;
    emit blockIndexChanged();
    readBlock();
}

void ParagraphText::setPlain(bool plain)
{
    if (m_plain == plain)
        return;
    m_plain = plain;
    render();
    emit plainChanged();
}

void ParagraphText::setWraps(bool wraps)
{
    if (m_wraps == wraps)
        return;
    m_wraps = wraps;
    m_layout.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    updateImplicitSize();
    repaint();
    emit wrapsChanged();
}

void ParagraphText::readBlock()
{
    // While blocks move, the index may for a moment lie outside the
    // document; the view is then about to learn its new one.
    if (!m_document || m_blockIndex < 0 || m_blockIndex >= m_document->count())
        return;
    setMarkdown(m_document->blocks().at(m_blockIndex).text);
}

void ParagraphText::componentComplete()
{
    // Must come first: layOutMarker() and render() return at once until the item counts as
    // complete.
    QQuickPaintedItem::componentComplete();
    // Laid out once with everything the item was made with, not once per property.
    layOutMarker();
    render();
    // Assistive technology reads text through the selectable text item.
    if (!m_textItem && (!m_highlight.isEmpty() || QAccessible::isActive()))
        emit textWanted();
}

void ParagraphText::render()
{
    if (!isComponentComplete())
        return;
    InlineText next;
    if (m_plain)
        next.text = m_markdown;
    else
        next = inlinemarkdown::render(m_markdown, m_router ? m_router->fileRules() : nullptr);
    // setMarkdown() takes a null text for "not rendered", so an empty result is made empty but not
    // null.
    if (next.text.isNull())
        next.text = QLatin1StringView("");
    // New file rules that change nothing in this text end here, with no layout and no signal.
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
    // One character replaces one character, so the starts and lengths of the runs still fit the
    // text.
    text.replace(u'\n', QChar(QChar::LineSeparator));
    QList<QTextLayout::FormatRange> formats;
    for (const InlineRun& run : m_inline.runs) {
        QTextCharFormat format = InlineTextFormatter::formatOf(run, m_looks);
        // A run without properties needs no range: the layout uses the paragraph's font where no
        // format covers the text.
        if (!format.properties().isEmpty())
            formats.append({int(run.start), int(run.length), std::move(format)});
    }
    // The old height is needed as well: when the text gets shorter, the lines that are gone must
    // be painted over.
    const qreal before = m_layout.height();
    m_layout.setText(text, formats);
    const qreal after = m_layout.height();
    updateImplicitSize();
    placeBands();
    const qreal top = std::floor(m_layout.changedFrom() + m_topPadding);
    // From the first line laid out again to the lower of the old and new ends, with a pixel to
    // spare. With padding 4, a change from 40 and heights 60 before and 80 after, the strip starts
    // at 44 and is 41 high.
    repaint(QRectF(0, top, width(), std::ceil(std::max(before, after) + m_topPadding - top) + 1));
}

void ParagraphText::updateImplicitSize()
{
    if (m_textItem) {
        // A wrapping text item works its natural width out only when asked:
        // asked only where it is needed.
        setImplicitWidth(m_natural ? m_leftPadding + m_textItem->implicitWidth() : 0);
        setImplicitHeight(m_textItem->implicitHeight());
        return;
    }
    // The unwrapped width does not depend on the item's width, so a width bound to it settles. The
    // other is the widest line as broken at the present width.
    setImplicitWidth(m_leftPadding + (m_natural ? m_layout.unwrappedWidth() : m_layout.naturalWidth()));
    const qreal markerHeight = m_markerLayout ? m_markerLayout->lineAt(0).height() : 0;
    // The marker's line sets a least height: a paragraph with no width yet has no lines, but a
    // marker 18 high and padding 4 still give 22.
    setImplicitHeight(std::max(m_layout.height(), markerHeight) + m_topPadding);
}

void ParagraphText::layOutMarker()
{
    if (!isComponentComplete())
        return;
    m_markerLayout.reset();
    qreal width = 0;
    if (!m_marker.isEmpty()) {
        m_markerLayout = std::make_unique<QTextLayout>(m_marker, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        m_markerLayout->setTextOption(option);
        m_markerLayout->setCacheEnabled(true);
        m_markerLayout->beginLayout();
        QTextLine line = m_markerLayout->createLine();
        // Far wider than a marker, so the one line holds all of it and its natural width is the
        // marker's.
        line.setLineWidth(8'000'000);
        m_markerLayout->endLayout();
        width = line.naturalTextWidth();
    }
    updateImplicitSize();
    // This only schedules painting, which happens after m_markerWidth is set below.
    repaint();
    if (m_markerWidth != width) {
        m_markerWidth = width;
        emit markerWidthChanged();
    }
}

qreal ParagraphText::textWidth() const
{
    // A padding wider than the item gives 0, which the layout takes as having no place yet and
    // breaks no lines.
    return std::max(0.0, width() - m_leftPadding);
}

void ParagraphText::paint(QPainter* painter)
{
    drawFrom(painter, 0, size());
}

// Draws the part of the item that starts at `top`, in the coordinates of the strip being painted.
// For a band at 64 with top padding 4, the text's origin is at -60, and the band's 0 to 32 is 60
// to 92 in the layout.
void ParagraphText::drawFrom(QPainter* painter, qreal top, const QSizeF& size)
{
    if (m_markerLayout) {
        painter->setPen(m_looks.mutedColor);
        // The marker ends at m_markerEnd whatever its width: an end of 16 and a width of 6 start
        // it at 10.
        m_markerLayout->draw(painter, QPointF(m_markerEnd - m_markerWidth, m_topPadding - top));
    }
    if (m_textItem)
        return;
    painter->setPen(m_color);
    const QRectF area = painter->hasClipping() ? painter->clipBoundingRect() : QRectF(QPointF(), size);
    m_layout.draw(painter, QPointF(m_leftPadding, m_topPadding - top),
                  area.translated(-m_leftPadding, top - m_topPadding));
}

bool ParagraphText::banded() const
{
    return m_grows && !m_textItem && isComponentComplete();
}

// Makes the bands match the item's size. A height of 70 takes three, at 0, 32 and 64, the last 6
// high. Without a width, or when not banded, all are removed and the item paints itself again.
void ParagraphText::placeBands()
{
    const qreal height = banded() && width() > 0 ? this->height() : 0;
    const auto count = size_t(std::max(0.0, std::ceil(height / bandHeight)));
    while (m_bands.size() > count) {
        delete m_bands.back();
        m_bands.pop_back();
    }
    while (m_bands.size() < count) {
        auto* band = new Band(this);
        band->setY(qreal(m_bands.size()) * bandHeight);
        m_bands.push_back(band);
    }
    for (Band* band : m_bands) {
        const QSizeF size(width(), std::min(bandHeight, height - band->y()));
        // Growth from 70 to 90 resizes only the last band, from 6 to 26; the others keep their
        // pictures, which is what makes a delta cheap.
        if (band->size() != size) {
            band->setSize(size);
            repaintItem(band, QRectF());
        }
    }
    // With bands the item must not paint too, or the text would be drawn twice. With a text item
    // there is something to paint only if there is a marker.
    setFlag(ItemHasContents, (!m_textItem || m_markerLayout) && m_bands.empty());
}

void ParagraphText::repaint(const QRectF& area)
{
    if (m_bands.empty()) {
        repaintItem(this, area);
        return;
    }
    for (Band* band : m_bands) {
        const QRectF own(band->position(), band->size());
        // Cut to the band, then moved into its coordinates: in an item 84 high, an area from 44 to
        // 85 becomes 12 to 32 in the band at 32 and 0 to 20 in the band at 64.
        const QRectF part = area.isNull() ? own : area.intersected(own);
        if (!part.isEmpty())
            repaintItem(band, part.translated(-band->position()));
    }
}

void ParagraphText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width() && !m_textItem) {
        m_layout.setWidth(textWidth());
        // This may change the item's height and so enter geometryChange() again, which then takes
        // the branch below.
        updateImplicitSize();
        placeBands();
        repaint();
    } else if (newGeometry.size() != oldGeometry.size()) {
        placeBands();
        if (m_bands.empty())
            repaint();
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
    // The painted text shows no search marks, so a query needs the text item. Before completion
    // nothing is asked for here; componentComplete() does it.
    if (!m_highlight.isEmpty() && !m_textItem && isComponentComplete())
        emit textWanted();
}

void ParagraphText::setTextItem(QQuickItem* item)
{
    if (m_textItem == item)
        return;
    // Set before the calls below, since layOut(), updateImplicitSize() and banded() all decide by
    // it.
    m_textItem = item;
    follow(m_textItemConnections, item, this, &ParagraphText::updateImplicitSize, &QQuickItem::implicitWidthChanged,
           &QQuickItem::implicitHeightChanged);
    if (item) {
        // The lines are the text item's now.
        m_layout.setText(QString(), {});
    } else {
        layOut();
    }
    // Hovering only serves to ask for the text item, so it is off while there is one.
    setAcceptHoverEvents(!item);
    updateImplicitSize();
    placeBands();
    repaint();
    emit textItemChanged();
}

void ParagraphText::setNatural(bool natural)
{
    if (m_natural == natural)
        return;
    m_natural = natural;
    // Measuring costs the cheap append: the layout then lays the whole text out on every change.
    m_layout.setMeasuresUnwrapped(natural);
    updateImplicitSize();
    repaint();
    emit naturalChanged();
}

void ParagraphText::setTopPadding(double padding)
{
    if (m_topPadding == padding)
        return;
    m_topPadding = padding;
    // The padding only shifts the drawing and adds to the height, so the lines stay as they are.
    updateImplicitSize();
    repaint();
    emit topPaddingChanged();
}

void ParagraphText::setLeftPadding(double padding)
{
    if (m_leftPadding == padding)
        return;
    m_leftPadding = padding;
    // The left padding narrows the lines: at a width of 300, a padding of 20 breaks them at 280.
    if (!m_textItem)
        m_layout.setWidth(textWidth());
    updateImplicitSize();
    placeBands();
    repaint();
    emit leftPaddingChanged();
}

void ParagraphText::setMarker(const QString& marker)
{
    if (m_marker == marker)
        return;
    m_marker = marker;
    layOutMarker();
    // With a text item, whether this item paints at all depends on having a marker, and that flag
    // is set there.
    placeBands();
    emit markerChanged();
}

void ParagraphText::setMarkerEnd(double end)
{
    if (m_markerEnd == end)
        return;
    m_markerEnd = end;
    repaint();
    emit markerChanged();
}

void ParagraphText::setFont(const QFont& font)
{
    if (m_font == font)
        return;
    m_font = font;
    m_layout.setFont(font);
    layOutMarker();
    updateImplicitSize();
    repaint();
    emit fontChanged();
}

void ParagraphText::setColor(const QColor& colour)
{
    if (m_color == colour)
        return;
    m_color = colour;
    // The text colour is the painter's pen, not part of a format, so no layout is needed.
    repaint();
    emit looksChanged();
}

void ParagraphText::setLinkColor(const QColor& colour)
{
    if (m_looks.linkColor == colour)
        return;
    m_looks.linkColor = colour;
    // The colour is stored in the formats, so they are built again. In a text without links they
    // come out equal, and the layout keeps its lines.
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

void ParagraphText::setTheme(Themed* theme)
{
    if (m_theme == theme)
        return;
    m_theme = theme;
    follow(m_themeConnections, theme, this, &ParagraphText::applyTheme, &Themed::paletteChanged);
    applyTheme();
    emit themeChanged();
}

void ParagraphText::setPaneFont(PaneFont* font)
{
    if (m_paneFont == font)
        return;
    m_paneFont = font;
    follow(m_paneFontConnections, font, this, &ParagraphText::applyTheme, &PaneFont::fontsChanged);
    applyTheme();
    emit themeChanged();
}

void ParagraphText::setMuted(bool muted)
{
    if (m_muted == muted)
        return;
    m_muted = muted;
    applyTheme();
    emit themeChanged();
}

void ParagraphText::applyTheme()
{
    // Starts from the present looks, so what has no theme or pane font to come from keeps its
    // value. The changes are gathered and applied with one layout, not one per setter.
    InlineLooks looks = m_looks;
    if (m_theme) {
        const Palette palette = m_theme->palette();
        setColor(m_muted ? palette.muted : palette.ink);
        looks.linkColor = palette.accent;
        looks.codeBackground = palette.accentWash;
        looks.mutedColor = palette.muted;
    }
    if (m_paneFont)
        looks.codeSize = m_paneFont->callout();
    if (looks == m_looks)
        return;
    m_looks = looks;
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
    // A router without rules yet causes no render here; its fileRulesChanged does when they come.
    if (m_router && m_router->fileRules())
        render();
}

} // namespace ostrel
