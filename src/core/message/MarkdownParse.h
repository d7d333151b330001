#pragma once
// The blocks of a markdown text that grows at its end, as a reply streams
// in: a longer text that starts with the old one is parsed again only from
// the first block whose making read the old text's last line (a block
// before it ends the same whatever is appended). The blocks are always what
// MarkdownBlock::parse gives for the whole text.
//
// A plain value; any thread.

#include <QList>
#include <QString>

#include "message/MarkdownBlock.h"

namespace ostrel {

class MarkdownParse {
public:
    static MarkdownParse of(const QString& text);

    // Takes `text` when it is the held text with more appended, parsing only
    // the tail; false (nothing changed) for any other text.
    bool extend(const QString& text);

    const QString& text() const { return m_text; }
    const QList<MarkdownBlock>& blocks() const { return m_blocks; }

private:
    // Parses the text from `line`, which starts at character `at`, after the
    // blocks held.
    void parseFrom(qsizetype line, qsizetype at);

    QString m_text;
    QList<MarkdownBlock> m_blocks;
    // How many leading blocks no appended text can change.
    qsizetype m_settled = 0;
    // Where parsing resumes: the first line of the first unsettled block.
    qsizetype m_resumeLine = 0;
    qsizetype m_resumeAt = 0;
};

} // namespace ostrel
