#pragma once
// Fills the document of a read-only TextEdit with one markdown text after its
// inline pass: the shown text as plain characters, then emphasis, strong,
// strikethrough, code, muted notes and links applied as character formats.
// Code is shown the same way, as written, for its search marks.
// Nothing of the text is ever read as HTML or markdown by Qt. A link's anchor
// is only its index here, so a click reaches the LinkRouter with the address
// and origin the inline pass gave it, never with anything the text wrote.
//
// Made by InlineText.qml and CodeBlock.qml beside their TextEdit; main thread.

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextCharFormat>
#include <QtQml/qqmlregistration.h>

#include "message/InlineMarkdown.h"
#include "message/LinkRouter.h"

namespace ostrel {

// How the inline styles look: what both the text item and the painted
// paragraph draw runs with.
struct InlineLooks {
    QColor linkColor = Qt::blue;
    QColor codeBackground = Qt::transparent;
    QColor mutedColor = Qt::gray;
    double codeSize = 0; // logical pixels; 0: the text's own
    bool operator==(const InlineLooks&) const = default;
};

class InlineTextFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    // Whether `markdown` is shown as written, without the inline pass (code):
    // one unstyled run, with the search marks only.
    Q_PROPERTY(bool plain READ plain WRITE setPlain NOTIFY markdownChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY looksChanged)
    Q_PROPERTY(QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY looksChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor WRITE setMutedColor NOTIFY looksChanged)
    Q_PROPERTY(double codeSize READ codeSize WRITE setCodeSize NOTIFY looksChanged)
    Q_PROPERTY(ostrel::LinkRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    // The chat search's query: its matches in the shown text get `highlightColor` behind them.
    Q_PROPERTY(QString highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY looksChanged)
    Q_PROPERTY(int highlightCount READ highlightCount NOTIFY highlightChanged)
    // The shown text, without marks (what a copy of the whole block gives).
    Q_PROPERTY(QString plainText READ plainText NOTIFY markdownChanged)
    Q_PROPERTY(int linkCount READ linkCount NOTIFY markdownChanged)

public:
    explicit InlineTextFormatter(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
    bool plain() const { return m_plain; }
    void setPlain(bool plain);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor& colour);
    QColor codeBackground() const { return m_codeBackground; }
    void setCodeBackground(const QColor& colour);
    QColor mutedColor() const { return m_mutedColor; }
    void setMutedColor(const QColor& colour);
    double codeSize() const { return m_codeSize; }
    void setCodeSize(double size);
    LinkRouter* router() const { return m_router; }
    void setRouter(LinkRouter* router);
    QString highlight() const { return m_highlight; }
    void setHighlight(const QString& query);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& colour);
    int highlightCount() const { return m_highlightCount; }
    QString plainText() const { return m_inline.text; }
    int linkCount() const { return int(m_inline.links.size()); }

    // The character format of one run of the inline pass.
    static QTextCharFormat formatOf(const InlineRun& run, const InlineLooks& looks);

    // A click on a link anchor of the document; unknown anchors do nothing.
    Q_INVOKABLE void activate(const QString& anchor);
    // The address behind an anchor, for hover help; empty when unknown.
    Q_INVOKABLE QString addressOf(const QString& anchor) const;
    // The anchor of the link whose shown text contains `text`, for tests and
    // keyboard activation; empty when none.
    Q_INVOKABLE QString anchorOfText(const QString& text) const;

signals:
    void documentChanged();
    void markdownChanged();
    void looksChanged();
    void routerChanged();
    void highlightChanged();

private:
    // Renders the markdown again; false when nothing changed.
    bool render();
    void apply();
    // Adds what `next` has beyond `shown` (what the document holds) at the
    // document's end; false when `next` is not `shown` with text added.
    bool append(const InlineText& shown);
    QTextCharFormat formatOf(const InlineRun& run) const;
    InlineLooks looks() const;
    int linkIndex(const QString& anchor) const;

    QPointer<QQuickTextDocument> m_document;
    QString m_markdown;
    bool m_plain = false;
    InlineText m_inline;
    QColor m_linkColor = Qt::blue;
    QColor m_codeBackground = Qt::transparent;
    QColor m_mutedColor = Qt::gray;
    double m_codeSize = 0;
    QPointer<LinkRouter> m_router;
    QList<QMetaObject::Connection> m_routerConnections;
    QString m_highlight;
    // The search highlight: 1.0, 0.84, 0.04 at half opacity, whatever the theme.
    QColor m_highlightColor = QColor::fromRgbF(1.0f, 0.84f, 0.04f, 0.5f);
    int m_highlightCount = 0;
    // The document holds `m_inline` as apply() wrote it, without search marks.
    bool m_plainInDocument = false;
};

} // namespace ostrel
