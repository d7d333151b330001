#pragma once
// A paragraph of markdown text that is still streaming in, drawn by us: the
// inline pass's text and styles laid out by a ParagraphLayout, so appended
// text lays out and repaints only the paragraph's last lines. It shows what
// InlineText shows for the same text and width; it offers no selection or
// links, so MarkdownBlockView shows it only while the reply streams and the
// pointer is not over it.
//
// Main thread.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "message/InlineTextFormatter.h"
#include "message/LinkRouter.h"
#include "message/ParagraphLayout.h"

namespace ostrel {

class ParagraphText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY looksChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY looksChanged)
    Q_PROPERTY(QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY looksChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor WRITE setMutedColor NOTIFY looksChanged)
    Q_PROPERTY(double codeSize READ codeSize WRITE setCodeSize NOTIFY looksChanged)
    Q_PROPERTY(ostrel::LinkRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    // The shown text, without marks.
    Q_PROPERTY(QString plainText READ plainText NOTIFY markdownChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY markdownChanged)

public:
    explicit ParagraphText(QQuickItem* parent = nullptr);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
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
    QString plainText() const { return m_inline.text; }
    int lineCount() const { return m_layout.lineCount(); }

    void paint(QPainter* painter) override;

signals:
    void markdownChanged();
    void fontChanged();
    void looksChanged();
    void routerChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void render();
    // Hands the text and its formats to the layout and repaints what changed.
    void layOut();
    // Sizes the texture to the text, rounded up.
    void sizeTexture();

    QString m_markdown;
    InlineText m_inline;
    QFont m_font;
    QColor m_color = Qt::black;
    InlineLooks m_looks;
    QPointer<LinkRouter> m_router;
    QList<QMetaObject::Connection> m_routerConnections;
    ParagraphLayout m_layout;
    // Whether the text has grown at its end since it was first set.
    bool m_grows = false;
};

} // namespace ostrel
