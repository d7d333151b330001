// Parses generated agent replies of growing size with the block parser and
// runs the inline pass over every block's text, printing the time per
// megabyte for each size: equal figures mean time linear in the size.
// Run by hand:  build/bench/bench_markdown [megabytes of the largest reply]

#include <cstdio>
#include <cstdlib>

#include <QElapsedTimer>
#include <QString>

#include "message/InlineMarkdown.h"
#include "message/MarkdownBlock.h"

using namespace ostrel;

namespace {

// A reply of about `bytes` UTF-8 bytes mixing every block kind and inline run.
QString makeReply(qsizetype bytes)
{
    const QString unit = QStringLiteral(
        "## Step %1\n"
        "The *quick* brown **fox** jumps over `the_lazy_dog()` and [a link](https://example.com/%1) "
        "with ~~old~~ text, a picture ![plot %1](out/plot%1.png) and some <b>html</b>.\n"
        "A second line of the same paragraph with snake_case_names and 2 * 3 * 4.\n\n"
        "- first item\n  continued here\n- [x] done task\n  1. nested number\n\n"
        "> a quoted line\n> and another\n\n"
        "| name | value |\n|---|---:|\n| a | 1 |\n| b | 2 |\n\n"
        "```cpp\nint main() { return %1; }\n```\n\n---\n\n");
    QString out;
    out.reserve(bytes + unit.size() + 16);
    for (int i = 0; out.size() < bytes; ++i)
        out += unit.arg(i);
    return out;
}

qsizetype inlineAll(const QList<MarkdownBlock>& blocks)
{
    qsizetype runs = 0;
    const auto pass = [&](const QString& text) { runs += inlinemarkdown::render(text).runs.size(); };
    for (const MarkdownBlock& b : blocks) {
        switch (b.kind) {
        case MarkdownBlock::Kind::paragraph:
        case MarkdownBlock::Kind::heading:
        case MarkdownBlock::Kind::quote:
            pass(b.text);
            break;
        case MarkdownBlock::Kind::list:
            for (const MarkdownItem& item : b.items)
                pass(item.text);
            break;
        case MarkdownBlock::Kind::table:
            for (const QString& cell : b.header)
                pass(cell);
            for (const QStringList& row : b.rows)
                for (const QString& cell : row)
                    pass(cell);
            break;
        default:
            break;
        }
    }
    return runs;
}

// The best of `rounds` timings of `work`, in milliseconds.
template <class Work>
double bestOf(int rounds, Work work)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    std::printf("%10s %10s %12s %12s %14s %14s\n", "MB", "blocks", "blocks ms", "inline ms", "blocks ms/MB",
                "inline ms/MB");
    for (int mb = 1; mb <= largest; mb *= 2) {
        const QString reply = makeReply(qsizetype(mb) * 1024 * 1024);
        QList<MarkdownBlock> blocks;
        const double parseMs = bestOf(5, [&] { blocks = MarkdownBlock::parse(reply); });
        qsizetype runs = 0;
        const double inlineMs = bestOf(3, [&] { runs = inlineAll(blocks); });
        std::printf("%10d %10lld %12.1f %12.1f %14.1f %14.1f\n", mb, qlonglong(blocks.size()), parseMs, inlineMs,
                    parseMs / mb, inlineMs / mb);
        if (runs == 0)
            return 1;
    }
    // The inline pass on one block that is the whole megabyte.
    const QString line = makeReply(1024 * 1024).replace(u'\n', u' ');
    const double oneBlock = bestOf(3, [&] { inlinemarkdown::render(line); });
    std::printf("inline pass over a single 1 MB paragraph: %.1f ms\n", oneBlock);
    return 0;
}
