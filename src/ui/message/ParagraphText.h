#pragma once
// A paragraph of markdown text drawn by us: the inline pass's text and
// styles laid out by a ParagraphLayout, so appended text lays out and
// repaints only the paragraph's last lines. It shows what InlineText shows
// for the same text, font and width, at a fraction of its cost; it offers no
// selection or links, so MarkdownBlockView shows it only while the pointer
// has not come over it (`entered`) and no search marks the text, and turns
// it into an InlineText then.
//
// A paragraph that grows at its end (a streaming reply's) is drawn in bands:
// strips of its picture, each a child item with a texture of its own, so a
// delta repaints and puts on screen again only the strip the new text lands
// in, not the whole paragraph. The picture is the same as drawn whole.
//
// Main thread.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "message/InlineTextFormatter.h"
#include "message/LinkRouter.h"
#include "message/MarkdownDocument.h"
#include "message/ParagraphLayout.h"
#include "window/PaneFont.h"
#include "window/Themed.h"

namespace ostrel {

class ParagraphText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    // Or where the markdown comes from, followed in C++: the text of the
    // block at `blockIndex` of `document` (a paragraph, heading or quote).
    // A streaming reply's text changes many times a second; passed through
    // a binding, each change would make a script string of it.
    Q_PROPERTY(ostrel::MarkdownDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int blockIndex READ blockIndex WRITE setBlockIndex NOTIFY blockIndexChanged)
    // Whether `markdown` is shown as written, without the inline pass (code).
    Q_PROPERTY(bool plain READ plain WRITE setPlain NOTIFY plainChanged)
    // Whether long lines wrap at the width; without it lines break only at
    // line breaks and may run past the width.
    Q_PROPERTY(bool wraps READ wraps WRITE setWraps NOTIFY wrapsChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY looksChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY looksChanged)
    Q_PROPERTY(QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY looksChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor WRITE setMutedColor NOTIFY looksChanged)
    Q_PROPERTY(double codeSize READ codeSize WRITE setCodeSize NOTIFY looksChanged)
    Q_PROPERTY(ostrel::LinkRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    // Where the colours come from, followed in C++: the text in ink (or
    // muted, with `muted`), links in the accent, inline code on the accent's
    // wash, notes muted; inline code in the pane's callout size. Each, while
    // set, stands for the colours and code size given here.
    Q_PROPERTY(ostrel::Themed* theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(ostrel::PaneFont* paneFont READ paneFont WRITE setPaneFont NOTIFY themeChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY themeChanged)
    // The shown text, without marks.
    Q_PROPERTY(QString plainText READ plainText NOTIFY markdownChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY markdownChanged)
    // Whether the implicit width is the text's unwrapped width (a text as
    // wide as it needs, up to the width it is given) rather than its widest
    // line at its width.
    Q_PROPERTY(bool natural READ natural WRITE setNatural NOTIFY naturalChanged)
    Q_PROPERTY(double topPadding READ topPadding WRITE setTopPadding NOTIFY topPaddingChanged)
    // Where the text starts: the space on its left holds the marker, if any.
    Q_PROPERTY(double leftPadding READ leftPadding WRITE setLeftPadding NOTIFY leftPaddingChanged)
    // A list item's marker ("•", "10."), drawn in the muted colour on the
    // first line, ending at `markerEnd`; it stays drawn under the selectable
    // text. `markerWidth` is its width in the font.
    Q_PROPERTY(QString marker READ marker WRITE setMarker NOTIFY markerChanged)
    Q_PROPERTY(double markerEnd READ markerEnd WRITE setMarkerEnd NOTIFY markerChanged)
    Q_PROPERTY(double markerWidth READ markerWidth NOTIFY markerWidthChanged)
    // The chat search's query: a text it marks is wanted as selectable text.
    Q_PROPERTY(QString highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    // The selectable text shown in this one's place: while set, this item
    // draws nothing and takes its size from it.
    Q_PROPERTY(QQuickItem* textItem READ textItem WRITE setTextItem NOTIFY textItemChanged)

public:
    explicit ParagraphText(QQuickItem* parent = nullptr);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
    MarkdownDocument* document() const { return m_document; }
    void setDocument(MarkdownDocument* document);
    int blockIndex() const { return m_blockIndex; }
    void setBlockIndex(int index);
    bool plain() const { return m_plain; }
    void setPlain(bool plain);
    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor color() const { return m_color; }
    void setColor(const QColor& colour);
    QColor linkColor() const { return m_looks.linkColor; }
    void setLinkColor(const QColor& colour);
    QColor codeBackground() const { return m_looks.codeBackground; }
    void setCodeBackground(const QColor& colour);
    QColor mutedColor() const { return m_looks.mutedColor; }
    void setMutedColor(const QColor& colour);
    double codeSize() const { return m_looks.codeSize; }
    void setCodeSize(double size);
    LinkRouter* router() const { return m_router; }
    void setRouter(LinkRouter* router);
    Themed* theme() const { return m_theme; }
    void setTheme(Themed* theme);
    PaneFont* paneFont() const { return m_paneFont; }
    void setPaneFont(PaneFont* font);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    QString plainText() const { return m_inline.text; }
    int lineCount() const { return m_layout.lineCount(); }
    bool natural() const { return m_natural; }
    void setNatural(bool natural);
    double topPadding() const { return m_topPadding; }
    void setTopPadding(double padding);
    double leftPadding() const { return m_leftPadding; }
    void setLeftPadding(double padding);
    QString marker() const { return m_marker; }
    void setMarker(const QString& marker);
    double markerEnd() const { return m_markerEnd; }
    void setMarkerEnd(double end);
    double markerWidth() const { return m_markerWidth; }
    QString highlight() const { return m_highlight; }
    void setHighlight(const QString& query);
    QQuickItem* textItem() const { return m_textItem; }
    void setTextItem(QQuickItem* item);

    void paint(QPainter* painter) override;

signals:
    void markdownChanged();
    void documentChanged();
    void blockIndexChanged();
    void plainChanged();
    void wrapsChanged();
    void fontChanged();
    void looksChanged();
    void routerChanged();
    void themeChanged();
    void naturalChanged();
    void topPaddingChanged();
    void leftPaddingChanged();
    void markerChanged();
    void markerWidthChanged();
    void highlightChanged();
    void textItemChanged();
    // The user reaches for the text: the pointer came over it, a search
    // marks it, or a screen reader is listening. Until `textItem` is set.
    void textWanted();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void componentComplete() override;

private:
    class Band;

    void render();
    // Takes the markdown from the followed block.
    void readBlock();
    // Hands the text and its formats to the layout and repaints what changed.
    void layOut();
    void updateImplicitSize();
    // Takes the colours and code size from the theme and pane font.
    void applyTheme();
    // Lays the marker out in the font and measures it.
    void layOutMarker();
    // The width the text's lines are broken at.
    qreal textWidth() const;
    // Draws the text of the item's area seen at `top` and below: the whole
    // item at 0, a band at its own top.
    void drawFrom(QPainter* painter, qreal top, const QSizeF& size);
    // Whether the text is drawn in bands.
    bool banded() const;
    // Makes, sizes and removes bands for the item's size (none unless banded).
    void placeBands();
    // Repaints `area` (in item coordinates) of the picture, or all of it.
    void repaint(const QRectF& area = QRectF());

    QString m_markdown;
    QPointer<MarkdownDocument> m_document;
    QList<QMetaObject::Connection> m_documentConnections;
    int m_blockIndex = -1;
    bool m_plain = false;
    bool m_wraps = true;
    InlineText m_inline;
    QFont m_font;
    QColor m_color = Qt::black;
    bool m_natural = false;
    double m_topPadding = 0;
    double m_leftPadding = 0;
    QString m_marker;
    double m_markerEnd = 0;
    double m_markerWidth = 0;
    std::unique_ptr<QTextLayout> m_markerLayout;
    QString m_highlight;
    QPointer<QQuickItem> m_textItem;
    QList<QMetaObject::Connection> m_textItemConnections;
    InlineLooks m_looks;
    QPointer<LinkRouter> m_router;
    QList<QMetaObject::Connection> m_routerConnections;
    QPointer<Themed> m_theme;
    QList<QMetaObject::Connection> m_themeConnections;
    QPointer<PaneFont> m_paneFont;
    QList<QMetaObject::Connection> m_paneFontConnections;
    bool m_muted = false;
    ParagraphLayout m_layout;
    // Whether the text has grown at its end since it was first set.
    bool m_grows = false;
    // Top to bottom; children of this item.
    std::vector<Band*> m_bands;
};

} // namespace ostrel
