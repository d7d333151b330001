#pragma once
// The block stage of the app's markdown dialect: a line-based parser that
// cuts a message text into a flat list of blocks (paragraphs, headings, code,
// lists, quotes, tables, rules). Text inside a block is left as written; the
// inline reader (InlineMarkdown) styles it when a block is drawn.
//
// The parser is pure and never fails: every text gives a (possibly empty)
// list. Views reach it through the app's MarkdownCache. Any thread.

#include <optional>
#include <QObject>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

// One item of a list: its marker as shown, its text and its nesting level.
struct MarkdownItem {
    Q_GADGET
    QML_VALUE_TYPE(markdownItem)
    Q_PROPERTY(QString marker MEMBER marker)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int level MEMBER level)

public:
    // "•" bullet, "☐" open task, "☑" done task, or the number and "."
    QString marker;
    // Trimmed; continuation lines follow after an LF, each trimmed.
    QString text;
    int level = 0; // 0 to 4, from the indentation

    // The item a line starts, read with its indentation; none for other lines.
    static std::optional<MarkdownItem> parse(QStringView line);

    bool operator==(const MarkdownItem&) const = default;
};

struct MarkdownBlock {
    Q_GADGET
    QML_VALUE_TYPE(markdownBlock)
    Q_PROPERTY(MarkdownBlock::Kind kind MEMBER kind)
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString language READ languageText)
    Q_PROPERTY(bool hasLanguage READ hasLanguage)
    Q_PROPERTY(QList<MarkdownItem> items MEMBER items)
    Q_PROPERTY(QStringList header MEMBER header)
    Q_PROPERTY(QList<QStringList> rows MEMBER rows)

public:
    enum class Kind { paragraph, heading, code, list, quote, table, rule };
    Q_ENUM(Kind)

    Kind kind = Kind::paragraph;
    int level = 0;                   // heading: 1 to 6
    QString text;                    // paragraph, heading, code and quote
    std::optional<QString> language; // code: none when the fence names none
    QList<MarkdownItem> items;       // list
    QStringList header;              // table
    QList<QStringList> rows;         // table: rows may be shorter or longer than the header

    static MarkdownBlock paragraph(QString text);
    static MarkdownBlock heading(int level, QString text);
    static MarkdownBlock code(std::optional<QString> language, QString text);
    static MarkdownBlock list(QList<MarkdownItem> items);
    static MarkdownBlock quote(QString text);
    static MarkdownBlock table(QStringList header, QList<QStringList> rows);
    static MarkdownBlock rule();

    QString languageText() const { return language.value_or(QString()); }
    bool hasLanguage() const { return language.has_value(); }

    // The whole parser.
    static QList<MarkdownBlock> parse(QStringView text);
    // Where a parsed block came from: its first line, and the furthest line
    // read to make it (the line count when it read up to the text's end).
    struct Span {
        qsizetype firstLine = 0;
        qsizetype reach = 0;
    };
    // The parser, telling each block's span when `spans` is given.
    static QList<MarkdownBlock> parseLines(QStringView text, QList<Span>* spans);

    // Line tests, each of one line.
    // The fence a trimmed line opens or closes with ("```" or "~~~").
    static std::optional<QLatin1StringView> fenceOf(QStringView trimmedLine);
    static std::optional<MarkdownBlock> headingOf(QStringView trimmedLine);
    static bool isRule(QStringView trimmedLine);
    static bool isTableSeparator(QStringView line);
    static QStringList tableCells(QStringView line);

    bool operator==(const MarkdownBlock&) const = default;
};

} // namespace ostrel
