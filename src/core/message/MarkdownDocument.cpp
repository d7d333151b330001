/*
 * Turns a text into the rows of a list model. Text arrives through `setText`, directly or from a
 * followed `RowText`; `parse` then takes the blocks from the cache or from a parse that grows with
 * the text, and hands them to `setRows` with the tests that compare two blocks. Between
 * `classBegin` and `componentComplete` a text is only stored.
 */
#include "message/MarkdownDocument.h"

#include "common/Following.h"
#include "settings/ViewServices.h"

namespace ostrel {

bool MarkdownDocument::followsText(MarkdownBlock::Kind kind)
{
    return kind == MarkdownBlock::Kind::paragraph || kind == MarkdownBlock::Kind::heading
        || kind == MarkdownBlock::Kind::quote;
}

MarkdownDocument::MarkdownDocument(QObject* parent)
    : PositionalListModel(parent)
{
}

void MarkdownDocument::componentComplete()
{
    m_complete = true;
    if (m_text.isEmpty())
        return;
    const int before = count();
    parse(false);
    if (count() != before)
        emit countChanged();
}

void MarkdownDocument::setText(const QString& text)
{
    if (text == m_text)
        return;
    const int before = count();
    // A text that grows at its end (a streaming reply) is parsed from its
    // last open block on, and kept out of the cache: every delta would
    // store a new text there.
    const bool grew = !m_text.isEmpty() && text.startsWith(m_text);
    // `grew` is settled before this line, as it compares the new text with the old, and `parse`
    // runs after it, as it reads `m_text`.
    m_text = text;
    if (m_complete)
        parse(grew);
    emit textChanged();
    if (count() != before)
        emit countChanged();
}

void MarkdownDocument::parse(bool grew)
{
    if (grew) {
        if (!m_growing || !m_growing->extend(m_text))
            m_growing = MarkdownParse::of(m_text);
        // Only one of `m_growing` and `m_blocks` is kept: `setRows` below picks by `m_growing`, so
        // each path lets the other's result go.
        m_blocks.reset();
    } else {
        m_growing.reset();
        if (MarkdownCache* cache = m_services ? m_services->parts().markdown : nullptr)
            m_blocks = cache->blocks(m_text);
        else
            m_blocks = std::make_shared<const QList<MarkdownBlock>>(MarkdownBlock::parse(m_text));
    }
    setRows(
        m_growing ? m_growing->blocks() : *m_blocks,
        [](const MarkdownBlock& a, const MarkdownBlock& b) { return a.kind == b.kind; },
        [](const MarkdownBlock& a, const MarkdownBlock& b) {
            if (!followsText(a.kind))
                return QList<int>();
            // Putting the new text into a copy of the old block and comparing the whole tests the
            // other fields at once: a heading that also went from level 1 to 2 doesn't match and
            // gets the empty list.
            MarkdownBlock retexted = a;
            retexted.text = b.text;
            return retexted == b ? QList<int>{TextRole} : QList<int>();
        });
}

void MarkdownDocument::setSource(RowText* source)
{
    if (m_source == source)
        return;
    // The handler below reads through `m_source`, so it must name the new source by the time a
    // signal arrives. A null source leaves the last text in place.
    m_source = source;
    follow(m_sourceConnections, source, this, [this] { setText(m_source->text()); }, &RowText::textChanged);
    emit sourceChanged();
    if (source)
        setText(source->text());
}

QVariant MarkdownDocument::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MarkdownBlock& block = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(block.kind);
    case BlockRole:
        return QVariant::fromValue(block);
    case TextRole:
        return block.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownDocument::roleNames() const
{
    return {{KindRole, "kind"}, {BlockRole, "block"}, {TextRole, "blockText"}};
}

} // namespace ostrel
