#include "message/MarkdownParse.h"

namespace ostrel {

MarkdownParse MarkdownParse::of(const QString& text)
{
    MarkdownParse p;
    p.m_text = text;
    p.parseFrom(0, 0);
    return p;
}

bool MarkdownParse::extend(const QString& text)
{
    if (text.size() <= m_text.size() || !text.startsWith(m_text))
        return false;
    m_text = text;
    m_blocks.resize(m_settled);
    parseFrom(m_resumeLine, m_resumeAt);
    return true;
}

void MarkdownParse::parseFrom(qsizetype line, qsizetype at)
{
    QList<MarkdownBlock::Span> spans;
    QList<MarkdownBlock> tail = MarkdownBlock::parseLines(QStringView(m_text).sliced(at), &spans);
    const qsizetype lastLine = line + QStringView(m_text).sliced(at).count(u'\n');
    m_blocks.reserve(m_blocks.size() + tail.size());
    // Until the first block whose making read the text's last line (which
    // may still grow), the blocks are final; parsing resumes at that block's
    // first line, or at the last line when every block is final.
    qsizetype resumeLine = lastLine;
    qsizetype settled = m_blocks.size();
    for (qsizetype b = 0; b < tail.size(); ++b) {
        if (line + spans[b].reach >= lastLine) {
            resumeLine = std::min(resumeLine, line + spans[b].firstLine);
            break;
        }
        ++settled;
    }
    m_blocks.append(std::move(tail));
    m_settled = settled;
    // The character where the resume line starts.
    qsizetype resumeAt = at;
    for (qsizetype l = line; l < resumeLine; ++l)
        resumeAt = m_text.indexOf(u'\n', resumeAt) + 1;
    m_resumeLine = resumeLine;
    m_resumeAt = resumeAt;
}

} // namespace ostrel
