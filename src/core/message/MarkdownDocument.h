#pragma once
// The blocks of one markdown text as a list model, for MarkdownView. Setting
// an equal text does nothing; a changed text changes only the blocks that
// differ, so a streaming reply lays out its last block alone. The parsed
// blocks come from the app's cache and are held while shown; a text that
// grows at its end is parsed here, from its last open block on.
//
// A growing text's last block changes on every delta: a change to a text
// block's text alone is sent as TextRole, which no script reads, so the
// text never becomes a script string.
//
// Made by the view, which hands it the views' services (whose markdown cache
// it reads; without one it parses every text itself). Made in QML, it parses
// once it is complete, when its services are there. Main thread.

#include <optional>

#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "message/MarkdownBlock.h"
#include "message/MarkdownCache.h"
#include "message/MarkdownParse.h"
#include "message/RowText.h"
#include "message/PositionalListModel.h"

namespace ostrel {

class ViewServices;

class MarkdownDocument : public PositionalListModel<MarkdownBlock>, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Where the text comes from, when it is followed in C++ rather than
    // bound: a row's text that grows as a reply streams.
    Q_PROPERTY(ostrel::RowText* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        BlockRole, // the whole MarkdownBlock
        // The block's text. A paragraph, heading or quote whose text alone
        // changed (a streaming reply's last block) sends this role alone:
        // its view follows the text in C++ (ParagraphText's `document`), and
        // the block in BlockRole then holds an older text.
        TextRole,
    };

    explicit MarkdownDocument(QObject* parent = nullptr);

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }
    QString text() const { return m_text; }
    void setText(const QString& text);
    RowText* source() const { return m_source; }
    void setSource(RowText* source);
    int count() const { return int(m_rows.size()); }
    const QList<MarkdownBlock>& blocks() const { return m_rows; }
    // Whether a block of `kind` is drawn from its text alone, which its view
    // follows in C++ (paragraphs, headings, quotes).
    static bool followsText(MarkdownBlock::Kind kind);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void textChanged();
    void countChanged();
    void sourceChanged();

private:
    // Lays out `m_text`'s blocks; `grew` when it only grew at its end.
    void parse(bool grew);

    ViewServices* m_services = nullptr;
    bool m_complete = true;
    QString m_text;
    // The blocks: from the cache, or while the text grows, parsed here.
    MarkdownCache::Blocks m_blocks;
    std::optional<MarkdownParse> m_growing;
    QPointer<RowText> m_source;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace ostrel
