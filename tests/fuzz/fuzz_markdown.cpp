// The markdown reader under arbitrary reply text: the block parser, then the
// inline pass over every text a block shows.
//
// Whatever the text, the inline runs must cover the shown text in order with
// no gap or overlap, every run's link must name a link of its own text, and
// no link written in the text may come out as one the app made.

#include <cstdint>

#include <QString>

#include "FuzzSupport.h"
#include "message/InlineMarkdown.h"
#include "message/MarkdownBlock.h"

using namespace ostrel;

namespace {

void checkInline(QStringView source)
{
    const InlineText shown = inlinemarkdown::render(source);
    qsizetype at = 0;
    for (const InlineRun& run : shown.runs) {
        fuzz::check(run.start == at, "inline runs leave a gap or overlap");
        fuzz::check(run.length > 0, "an empty inline run");
        fuzz::check(run.link >= -1 && run.link < shown.links.size(), "a run names a link that is not there");
        at += run.length;
    }
    fuzz::check(shown.runs.isEmpty() || at == shown.text.size(), "inline runs do not cover the text");
    for (const InlineLink& link : shown.links) {
        // Without file rules the only links the app makes are picture links.
        if (link.madeByApp)
            fuzz::check(link.url.scheme() == QLatin1String("ostrel-image"), "a written link came out as the app's own");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(text);
    for (const MarkdownBlock& block : blocks) {
        switch (block.kind) {
        case MarkdownBlock::Kind::heading:
            fuzz::check(block.level >= 1 && block.level <= 6, "a heading level out of range");
            checkInline(block.text);
            break;
        case MarkdownBlock::Kind::paragraph:
        case MarkdownBlock::Kind::quote:
            checkInline(block.text);
            break;
        case MarkdownBlock::Kind::list:
            for (const MarkdownItem& item : block.items)
                checkInline(item.text);
            break;
        case MarkdownBlock::Kind::table:
            for (const QString& cell : block.header)
                checkInline(cell);
            for (const QStringList& row : block.rows)
                for (const QString& cell : row)
                    checkInline(cell);
            break;
        case MarkdownBlock::Kind::code:
        case MarkdownBlock::Kind::rule:
            break;
        }
    }
    return 0;
}
