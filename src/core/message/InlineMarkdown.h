#pragma once
// The inline pass of the markdown renderer: one block's text in, the text to
// show with its styled runs and links out. It reads emphasis (* and _),
// strong text, strikethrough (~ and ~~), code spans, backslash escapes,
// inline links, autolinks (<scheme:…>, <name@host>) and pictures; every
// other character, raw HTML included, stays text, and line breaks stay line
// breaks. A picture becomes its label (the alt text, else the file name of
// its address, else "Image") linked to a picture link of the app's own.
//
// Links carry whether the app made them: a link written in the text is never
// trusted to be an internal link, whatever its scheme says.
//
// Pure, any thread; linear in the text's length.

#include <optional>

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace ostrel {

// What the inline pass asks about files. The file-link rules of the chat
// answer these; without them no path becomes a link and no place is named.
class InlineFileRules {
public:
    virtual ~InlineFileRules() = default;
    // The file path a markdown link target names, when it names one.
    virtual std::optional<QString> pathOfLink(const QString& target) const = 0;
    // The existing file that inline code names, when it names one.
    virtual std::optional<QString> pathOfCode(const QString& code) const = 0;
    // Where a picture given by a file path lives ("on Studio"), when it must be said.
    virtual std::optional<QString> placeOfPicture(const QString& target) const = 0;
};

struct InlineLink {
    QUrl url;
    bool madeByApp = false; // a file or picture link of the app's own
    bool operator==(const InlineLink&) const = default;
};

struct InlineRun {
    enum Style : quint8 {
        emphasis = 1,
        strong = 2,
        strike = 4,
        code = 8,
        muted = 16, // a picture's place, after its label
    };
    qsizetype start = 0;
    qsizetype length = 0;
    quint8 style = 0;
    int link = -1; // index into InlineText::links
    bool operator==(const InlineRun&) const = default;
};

struct InlineText {
    QString text;
    QList<InlineRun> runs; // cover `text` in order, neighbours differ
    QList<InlineLink> links;
    bool operator==(const InlineText&) const = default;
};

namespace inlinemarkdown {

InlineText render(QStringView source, const InlineFileRules* files = nullptr);

} // namespace inlinemarkdown

} // namespace ostrel
