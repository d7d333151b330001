#include "message/MarkdownDocument.h"

#include "settings/ViewServices.h"

namespace ostrel {

MarkdownDocument::MarkdownDocument(QObject* parent)
    : PositionalListModel(parent)
{
}

void MarkdownDocument::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    const int before = count();
    if (ViewServices* services = ViewServices::of(this))
        m_blocks = services->markdown().blocks(m_text);
    else
        m_blocks = std::make_shared<const QList<MarkdownBlock>>(MarkdownBlock::parse(m_text));
    setRows(*m_blocks, [](const MarkdownBlock& a, const MarkdownBlock& b) { return a.kind == b.kind; });
    emit textChanged();
    if (count() != before)
        emit countChanged();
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
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownDocument::roleNames() const
{
    return {{KindRole, "kind"}, {BlockRole, "block"}};
}

} // namespace ostrel
