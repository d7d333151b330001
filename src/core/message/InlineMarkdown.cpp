#include "message/InlineMarkdown.h"

#include <array>
#include <vector>

#include <QHash>

#include "message/InternalLinks.h"

namespace ostrel {

namespace {

// ---- the node list ---------------------------------------------------------
//
// The reader turns the text into a list of nodes linked by index, so that
// emphasis and links can insert their start and end marks in constant time.

enum class NodeType : quint8 {
    text,
    delimiter,  // a run of *, _ or ~ that may open or close a style
    styleOpen,
    styleClose,
    bracket,    // "[" or "![" that may start a link or a picture
    linkOpen,   // a "[" that became a link
    linkClose,
    picture,
    code,
};

struct Node {
    NodeType type = NodeType::text;
    QString text;        // text, code, picture alt, bracket literal
    char16_t ch = 0;     // delimiter character
    int count = 0;       // delimiter characters left
    int original = 0;    // delimiter run length as written
    bool canOpen = false;
    bool canClose = false;
    quint8 style = 0;    // styleOpen / styleClose
    int link = -1;       // linkOpen / linkClose: index into links
    QString target;      // picture address
    int prev = -1;
    int next = -1;
    int prevDelim = -1;  // the delimiter stack, linked through its nodes
    int nextDelim = -1;
};

struct Bracket {
    int node;
    bool picture;
    bool active;
    int delimBottom; // the last delimiter before the bracket, or -1
};

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool isPunctuation(char32_t cp)
{
    switch (QChar::category(cp)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

class Reader {
public:
    explicit Reader(QStringView s) : m_s(s) {}

    void read();
    int head() const { return m_head; }
    const std::vector<Node>& nodes() const { return m_nodes; }
    const QList<QString>& linkTargets() const { return m_links; }

private:
    int append(Node node);
    int insertAfter(int at, Node node);
    int insertBefore(int at, Node node);
    void flushText();
    void pushDelimiter(int node);
    void removeDelimiter(int node);
    void processEmphasis(int bottom);
    void closeBracket();
    bool readLinkTail(qsizetype from, qsizetype* end, QString* target);
    bool readCodeSpan();
    bool readAutolink();
    void readDelimiterRun();
    char32_t codePointBefore(qsizetype at) const;
    char32_t codePointAfter(qsizetype at) const;
    qsizetype nextUnescaped(QChar c, qsizetype from);

    QStringView m_s;
    qsizetype m_pos = 0;
    QString m_pending;
    std::vector<Node> m_nodes;
    int m_head = -1;
    int m_tail = -1;
    int m_lastDelim = -1;
    std::vector<Bracket> m_brackets;
    QList<QString> m_links;

    // Code spans: the start of every backtick run, by run length, and how far
    // each list has been consumed; built once on the first code span.
    bool m_runsIndexed = false;
    QHash<qsizetype, std::pair<QList<qsizetype>, qsizetype>> m_runs;
    // Link destinations: the last stretch read without a ")" or an escape,
    // and the last "(" in it.
    qsizetype m_scanFrom = -1;
    qsizetype m_scanTo = -1;
    qsizetype m_scanLastOpen = -1;
    // The next unescaped occurrence of a closing character at or after a
    // position, remembered because positions only grow.
    std::array<std::pair<qsizetype, qsizetype>, 3> m_nextClose{{{-1, -1}, {-1, -1}, {-1, -1}}};
};

int Reader::append(Node node)
{
    const int index = int(m_nodes.size());
    node.prev = m_tail;
    node.next = -1;
    m_nodes.push_back(std::move(node));
    if (m_tail >= 0)
        m_nodes[m_tail].next = index;
    else
        m_head = index;
    m_tail = index;
    return index;
}

int Reader::insertAfter(int at, Node node)
{
    const int index = int(m_nodes.size());
    node.prev = at;
    node.next = m_nodes[at].next;
    m_nodes.push_back(std::move(node));
    if (m_nodes[index].next >= 0)
        m_nodes[m_nodes[index].next].prev = index;
    else
        m_tail = index;
    m_nodes[at].next = index;
    return index;
}

int Reader::insertBefore(int at, Node node)
{
    const int before = m_nodes[at].prev;
    if (before >= 0)
        return insertAfter(before, std::move(node));
    const int index = int(m_nodes.size());
    node.prev = -1;
    node.next = at;
    m_nodes.push_back(std::move(node));
    m_nodes[at].prev = index;
    m_head = index;
    return index;
}

void Reader::flushText()
{
    if (m_pending.isEmpty())
        return;
    Node n;
    n.type = NodeType::text;
    n.text = std::move(m_pending);
    m_pending = QString();
    append(std::move(n));
}

void Reader::pushDelimiter(int node)
{
    m_nodes[node].prevDelim = m_lastDelim;
    m_nodes[node].nextDelim = -1;
    if (m_lastDelim >= 0)
        m_nodes[m_lastDelim].nextDelim = node;
    m_lastDelim = node;
}

void Reader::removeDelimiter(int node)
{
    Node& n = m_nodes[node];
    if (n.prevDelim >= 0)
        m_nodes[n.prevDelim].nextDelim = n.nextDelim;
    if (n.nextDelim >= 0)
        m_nodes[n.nextDelim].prevDelim = n.prevDelim;
    else
        m_lastDelim = n.prevDelim;
    n.prevDelim = n.nextDelim = -1;
}

char32_t Reader::codePointBefore(qsizetype at) const
{
    if (at <= 0)
        return U' ';
    if (m_s[at - 1].isLowSurrogate() && at >= 2 && m_s[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(m_s[at - 2], m_s[at - 1]);
    return m_s[at - 1].unicode();
}

char32_t Reader::codePointAfter(qsizetype at) const
{
    if (at >= m_s.size())
        return U' ';
    if (m_s[at].isHighSurrogate() && at + 1 < m_s.size() && m_s[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(m_s[at], m_s[at + 1]);
    return m_s[at].unicode();
}

void Reader::readDelimiterRun()
{
    const QChar c = m_s[m_pos];
    qsizetype end = m_pos;
    while (end < m_s.size() && m_s[end] == c)
        ++end;
    const int length = int(end - m_pos);
    const char32_t before = codePointBefore(m_pos);
    const char32_t after = codePointAfter(end);
    const bool spaceBefore = QChar::isSpace(before);
    const bool spaceAfter = QChar::isSpace(after);
    const bool punctBefore = isPunctuation(before);
    const bool punctAfter = isPunctuation(after);
    const bool left = !spaceAfter && (!punctAfter || spaceBefore || punctBefore);
    const bool right = !spaceBefore && (!punctBefore || spaceAfter || punctAfter);

    Node n;
    n.type = NodeType::delimiter;
    n.ch = c.unicode();
    n.count = n.original = length;
    n.text = m_s.sliced(m_pos, length).toString();
    if (c == u'_') {
        n.canOpen = left && (!right || punctBefore);
        n.canClose = right && (!left || punctAfter);
    } else {
        n.canOpen = left;
        n.canClose = right;
    }
    m_pos = end;
    // Strikethrough takes one or two tildes; longer runs are text.
    if (c == u'~' && length > 2) {
        m_pending += n.text;
        return;
    }
    flushText();
    pushDelimiter(append(std::move(n)));
}

bool Reader::readCodeSpan()
{
    qsizetype end = m_pos;
    while (end < m_s.size() && m_s[end] == u'`')
        ++end;
    const qsizetype length = end - m_pos;

    if (!m_runsIndexed) {
        m_runsIndexed = true;
        for (qsizetype i = 0; i < m_s.size();) {
            if (m_s[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < m_s.size() && m_s[j] == u'`')
                ++j;
            m_runs[j - i].first.append(i);
            i = j;
        }
    }
    auto& [starts, consumed] = m_runs[length];
    while (consumed < starts.size() && starts[consumed] < end)
        ++consumed;
    if (consumed >= starts.size()) {
        m_pending += m_s.sliced(m_pos, length);
        m_pos = end;
        return false;
    }
    const qsizetype close = starts[consumed];
    QStringView content = m_s.sliced(end, close - end);
    bool allSpaces = true;
    for (QChar ch : content)
        allSpaces = allSpaces && ch == u' ';
    if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' && !allSpaces)
        content = content.sliced(1, content.size() - 2);
    flushText();
    Node n;
    n.type = NodeType::code;
    n.text = content.toString();
    append(std::move(n));
    m_pos = close + length;
    return true;
}

bool Reader::readAutolink()
{
    // <scheme:anything-but-space-and-angles> or <local@host>
    qsizetype end = m_pos + 1;
    while (end < m_s.size() && m_s[end] != u'>' && m_s[end] != u'<' && !m_s[end].isSpace()
           && m_s[end].unicode() >= 0x20)
        ++end;
    if (end >= m_s.size() || m_s[end] != u'>')
        return false;
    const QStringView inner = m_s.sliced(m_pos + 1, end - m_pos - 1);
    QString target;
    const qsizetype colon = inner.indexOf(u':');
    bool scheme = colon >= 2 && colon <= 32 && inner[0].isLetter() && inner[0].unicode() < 0x80;
    for (qsizetype i = 1; scheme && i < colon; ++i) {
        const QChar c = inner[i];
        scheme = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'.' || c == u'-');
    }
    if (scheme) {
        target = inner.toString();
    } else {
        const qsizetype at = inner.indexOf(u'@');
        if (at < 1 || at != inner.lastIndexOf(u'@') || at + 1 >= inner.size() || !inner.sliced(at + 1).contains(u'.')
            || inner.contains(u'\\'))
            return false;
        target = QStringLiteral("mailto:") + inner.toString();
    }
    flushText();
    const int link = int(m_links.size());
    m_links.append(target);
    Node open;
    open.type = NodeType::linkOpen;
    open.link = link;
    append(std::move(open));
    Node text;
    text.type = NodeType::text;
    text.text = inner.toString();
    append(std::move(text));
    Node close;
    close.type = NodeType::linkClose;
    close.link = link;
    append(std::move(close));
    m_pos = end + 1;
    return true;
}

qsizetype Reader::nextUnescaped(QChar c, qsizetype from)
{
    // `searchedFrom` and `found` answer every later `from` up to `found`.
    auto& [searchedFrom, found] = m_nextClose[c == u'"' ? 0 : c == u'\'' ? 1 : 2];
    if (searchedFrom >= 0 && from >= searchedFrom && (found < 0 || found >= from))
        return found;
    qsizetype at = from;
    while (true) {
        at = m_s.indexOf(c, at);
        if (at < 0)
            break;
        qsizetype backslashes = 0;
        while (at - backslashes - 1 >= from && m_s[at - backslashes - 1] == u'\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            break;
        ++at;
    }
    searchedFrom = from;
    found = at;
    return at;
}

// Reads "(destination "title")" at `from`; on success `end` is one past ")".
bool Reader::readLinkTail(qsizetype from, qsizetype* end, QString* target)
{
    const qsizetype n = m_s.size();
    if (from >= n || m_s[from] != u'(')
        return false;
    qsizetype p = from + 1;
    const auto skipSpace = [&] {
        bool newline = false;
        while (p < n && (m_s[p] == u' ' || m_s[p] == u'\t' || (m_s[p] == u'\n' && !newline))) {
            newline = newline || m_s[p] == u'\n';
            ++p;
        }
    };
    skipSpace();

    QString dest;
    if (p < n && m_s[p] == u'<') {
        ++p;
        while (p < n && m_s[p] != u'>' && m_s[p] != u'<' && m_s[p] != u'\n') {
            if (m_s[p] == u'\\' && p + 1 < n && isAsciiPunctuation(m_s[p + 1]))
                ++p;
            dest += m_s[p++];
        }
        if (p >= n || m_s[p] != u'>')
            return false;
        ++p;
    } else {
        const qsizetype start = p;
        // A stretch already read by an earlier destination, holding no ")"
        // and no escape, ends where that one ended; an opening parenthesis in
        // what is left means no closing one follows.
        if (m_scanFrom >= 0 && p >= m_scanFrom && p < m_scanTo) {
            if (p <= m_scanLastOpen)
                return false;
            dest = m_s.sliced(p, m_scanTo - p).toString();
            p = m_scanTo;
        }
        int depth = 0;
        bool sawClose = false;
        bool sawEscape = false;
        qsizetype lastOpen = -1;
        while (p < n) {
            const QChar c = m_s[p];
            if (c.isSpace() || c.unicode() < 0x20)
                break;
            if (c == u'\\' && p + 1 < n && isAsciiPunctuation(m_s[p + 1])) {
                sawEscape = true;
                dest += m_s[p + 1];
                p += 2;
                continue;
            }
            if (c == u'(') {
                lastOpen = p;
                if (++depth > 32)
                    return false;
            } else if (c == u')') {
                sawClose = true;
                if (depth == 0)
                    break;
                --depth;
            }
            dest += c;
            ++p;
        }
        if (!sawClose && !sawEscape && p > start) {
            m_scanFrom = start;
            m_scanTo = p;
            m_scanLastOpen = lastOpen;
        }
        if (depth != 0)
            return false;
    }

    const qsizetype afterDest = p;
    skipSpace();
    if (p < n && p > afterDest && (m_s[p] == u'"' || m_s[p] == u'\'' || m_s[p] == u'(')) {
        const QChar close = m_s[p] == u'(' ? QChar(u')') : m_s[p];
        const qsizetype at = nextUnescaped(close, p + 1);
        if (at < 0)
            return false;
        p = at + 1;
        skipSpace();
    }
    if (p >= n || m_s[p] != u')')
        return false;
    *end = p + 1;
    *target = std::move(dest);
    return true;
}

void Reader::processEmphasis(int bottom)
{
    // Where the search for an opener may stop, by character, whether the
    // closer can open, and its length modulo 3, so each search is done once.
    std::array<int, 3 * 2 * 3> openersBottom;
    openersBottom.fill(bottom);
    const auto slot = [](const Node& d) {
        const int c = d.ch == u'*' ? 0 : d.ch == u'_' ? 1 : 2;
        return (c * 2 + (d.canOpen ? 1 : 0)) * 3 + d.original % 3;
    };

    int current = bottom >= 0 ? m_nodes[bottom].nextDelim : -1;
    if (bottom < 0) {
        current = m_lastDelim;
        while (current >= 0 && m_nodes[current].prevDelim >= 0)
            current = m_nodes[current].prevDelim;
    }
    while (current >= 0) {
        Node& closer = m_nodes[current];
        if (!closer.canClose) {
            current = closer.nextDelim;
            continue;
        }
        int opener = closer.prevDelim;
        bool found = false;
        const int stop = openersBottom[slot(closer)];
        while (opener >= 0 && opener != bottom && opener != stop) {
            const Node& o = m_nodes[opener];
            if (o.ch == closer.ch && o.canOpen) {
                if (closer.ch == u'~') {
                    found = o.count == closer.count;
                } else {
                    const bool oddMatch = (o.canClose || closer.canOpen) && (o.original + closer.original) % 3 == 0
                        && !(o.original % 3 == 0 && closer.original % 3 == 0);
                    found = !oddMatch;
                }
                if (found)
                    break;
            }
            opener = o.prevDelim;
        }
        if (!found) {
            openersBottom[slot(closer)] = closer.prevDelim;
            const int next = closer.nextDelim;
            if (!closer.canOpen)
                removeDelimiter(current);
            current = next;
            continue;
        }

        Node& o = m_nodes[opener];
        const int use = closer.ch == u'~' ? closer.count : (o.count >= 2 && closer.count >= 2 ? 2 : 1);
        const quint8 style = closer.ch == u'~' ? InlineRun::strike : use == 2 ? InlineRun::strong : InlineRun::emphasis;
        o.count -= use;
        o.text.chop(use);
        closer.count -= use;
        closer.text.chop(use);
        Node open;
        open.type = NodeType::styleOpen;
        open.style = style;
        insertAfter(opener, std::move(open));
        Node close;
        close.type = NodeType::styleClose;
        close.style = style;
        insertBefore(current, std::move(close));

        // Delimiters between the two can no longer match anything.
        for (int d = m_nodes[opener].nextDelim; d >= 0 && d != current;) {
            const int next = m_nodes[d].nextDelim;
            removeDelimiter(d);
            d = next;
        }
        if (m_nodes[opener].count == 0)
            removeDelimiter(opener);
        if (m_nodes[current].count == 0) {
            const int next = m_nodes[current].nextDelim;
            removeDelimiter(current);
            current = next;
        }
    }
    // What is left above the bottom can only be text now.
    while (m_lastDelim >= 0 && m_lastDelim != bottom)
        removeDelimiter(m_lastDelim);
}

void Reader::closeBracket()
{
    // Find the nearest bracket; an inactive one becomes text.
    if (m_brackets.empty()) {
        m_pending += u']';
        ++m_pos;
        return;
    }
    const Bracket bracket = m_brackets.back();
    m_brackets.pop_back();
    qsizetype end = 0;
    QString target;
    if (!bracket.active || !readLinkTail(m_pos + 1, &end, &target)) {
        m_pending += u']';
        ++m_pos;
        return;
    }
    flushText();
    processEmphasis(bracket.delimBottom);
    m_pos = end;

    Node& open = m_nodes[bracket.node];
    if (bracket.picture) {
        // The alt text is the plain text of everything inside the brackets.
        QString alt;
        for (int i = open.next; i >= 0; i = m_nodes[i].next) {
            const Node& n = m_nodes[i];
            if (n.type == NodeType::text || n.type == NodeType::code || n.type == NodeType::delimiter
                || n.type == NodeType::bracket || n.type == NodeType::picture)
                alt += n.text;
        }
        open.type = NodeType::picture;
        open.text = alt;
        open.target = target;
        open.next = -1;
        m_tail = bracket.node;
        return;
    }
    const int link = int(m_links.size());
    m_links.append(target);
    open.type = NodeType::linkOpen;
    open.link = link;
    open.text.clear();
    Node close;
    close.type = NodeType::linkClose;
    close.link = link;
    append(std::move(close));
    // No link inside a link: earlier link brackets become text.
    for (auto it = m_brackets.rbegin(); it != m_brackets.rend(); ++it) {
        if (!it->picture) {
            if (!it->active)
                break;
            it->active = false;
        }
    }
}

void Reader::read()
{
    const qsizetype n = m_s.size();
    while (m_pos < n) {
        const QChar c = m_s[m_pos];
        switch (c.unicode()) {
        case u'\\':
            if (m_pos + 1 < n && isAsciiPunctuation(m_s[m_pos + 1])) {
                m_pending += m_s[m_pos + 1];
                m_pos += 2;
            } else if (m_pos + 1 < n && m_s[m_pos + 1] == u'\n') {
                m_pending += u'\n'; // a hard line break: the break is shown, the backslash is not
                m_pos += 2;
            } else {
                m_pending += c;
                ++m_pos;
            }
            continue;
        case u'`':
            readCodeSpan();
            continue;
        case u'*':
        case u'_':
        case u'~':
            readDelimiterRun();
            continue;
        case u'!':
            if (m_pos + 1 < n && m_s[m_pos + 1] == u'[') {
                flushText();
                Node b;
                b.type = NodeType::bracket;
                b.text = QStringLiteral("![");
                m_brackets.push_back(Bracket{append(std::move(b)), true, true, m_lastDelim});
                m_pos += 2;
                continue;
            }
            break;
        case u'[': {
            flushText();
            Node b;
            b.type = NodeType::bracket;
            b.text = QStringLiteral("[");
            m_brackets.push_back(Bracket{append(std::move(b)), false, true, m_lastDelim});
            ++m_pos;
            continue;
        }
        case u']':
            closeBracket();
            continue;
        case u'<':
            if (readAutolink())
                continue;
            break;
        default:
            break;
        }
        // Plain characters up to the next one that may mean something.
        qsizetype end = m_pos + 1;
        while (end < n) {
            const char16_t u = m_s[end].unicode();
            if (u == u'\\' || u == u'`' || u == u'*' || u == u'_' || u == u'~' || u == u'!' || u == u'[' || u == u']'
                || u == u'<')
                break;
            ++end;
        }
        m_pending += m_s.sliced(m_pos, end - m_pos);
        m_pos = end;
    }
    flushText();
    processEmphasis(-1);
}

// ---- from nodes to runs ----------------------------------------------------

class RunWriter {
public:
    explicit RunWriter(InlineText& out) : m_out(out) {}

    void write(QStringView text, quint8 style, int link)
    {
        if (text.isEmpty())
            return;
        if (!m_out.runs.isEmpty()) {
            InlineRun& last = m_out.runs.last();
            if (last.style == style && last.link == link && last.start + last.length == m_out.text.size()) {
                last.length += text.size();
                m_out.text += text;
                return;
            }
        }
        m_out.runs.append(InlineRun{m_out.text.size(), text.size(), style, link});
        m_out.text += text;
    }

private:
    InlineText& m_out;
};

QString lastPathComponent(const QString& target)
{
    const QUrl url(target);
    QString path = url.isValid() ? url.path(QUrl::FullyDecoded) : target;
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

namespace inlinemarkdown {

InlineText render(QStringView source, const InlineFileRules* files)
{
    Reader reader(source);
    reader.read();
    const std::vector<Node>& nodes = reader.nodes();

    InlineText out;
    RunWriter writer(out);
    std::array<int, 3> depth{}; // open marks of emphasis, strong and strike
    const auto style = [&] {
        quint8 s = 0;
        for (int bit = 0; bit < 3; ++bit)
            if (depth[bit] > 0)
                s |= quint8(1 << bit);
        return s;
    };
    const auto bitOf = [](quint8 s) { return s == InlineRun::emphasis ? 0 : s == InlineRun::strong ? 1 : 2; };
    int link = -1;

    for (int i = reader.head(); i >= 0; i = nodes[i].next) {
        const Node& n = nodes[i];
        switch (n.type) {
        case NodeType::text:
        case NodeType::delimiter:
        case NodeType::bracket:
            writer.write(n.text, style(), link);
            break;
        case NodeType::styleOpen:
            ++depth[bitOf(n.style)];
            break;
        case NodeType::styleClose:
            --depth[bitOf(n.style)];
            break;
        case NodeType::linkOpen: {
            const QString& target = reader.linkTargets()[n.link];
            InlineLink l{QUrl(target), false};
            if (files) {
                if (const auto path = files->pathOfLink(target)) {
                    const QUrl fileURL = internallinks::makeFileURL(*path);
                    if (fileURL.isValid())
                        l = InlineLink{fileURL, true};
                }
            }
            link = int(out.links.size());
            out.links.append(l);
            break;
        }
        case NodeType::linkClose:
            link = -1;
            break;
        case NodeType::code: {
            int codeLink = link;
            if (codeLink < 0 && files) {
                if (const auto path = files->pathOfCode(n.text)) {
                    codeLink = int(out.links.size());
                    out.links.append(InlineLink{internallinks::makeFileURL(*path), true});
                }
            }
            writer.write(n.text, quint8(style() | InlineRun::code), codeLink);
            break;
        }
        case NodeType::picture: {
            QString alt = n.text;
            alt.remove(QChar(0xFFFC));
            alt = alt.trimmed();
            QString label = alt;
            if (label.isEmpty())
                label = lastPathComponent(n.target);
            if (label.isEmpty())
                label = QStringLiteral("Image");
            const int pictureLink = int(out.links.size());
            out.links.append(InlineLink{internallinks::makePictureURL(n.target, alt), true});
            writer.write(label, 0, pictureLink);
            if (files) {
                if (const auto place = files->placeOfPicture(n.target))
                    writer.write(QStringLiteral(" (") + *place + u')', InlineRun::muted, -1);
            }
            break;
        }
        }
    }
    return out;
}

} // namespace inlinemarkdown

} // namespace ostrel
