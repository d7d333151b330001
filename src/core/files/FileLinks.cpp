/*
 * Decides whether a text names a file and where that file lies. Two filters work on the text
 * alone: candidate turns a link's target into a path, and looksLikePath judges inline code. lookUp
 * does the disk part: it makes the path absolute and returns nothing for a text it refuses to
 * place, or a Resolved whose `exists` tells whether the file was found. Relative paths are held to
 * the workspace root twice, first by their text and then with symbolic links resolved.
 */
#include "files/FileLinks.h"

#include <cctype>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include "files/NetworkMounts.h"
#include "message/InternalLinks.h"

namespace ostrel::filelinks {

namespace {

bool hasBreakOrNul(const QString& s)
{
    return s.contains(QChar(0)) || s.contains(u'\r') || s.contains(u'\n');
}

// A "file://" address: its decoded path when the host is empty or localhost.
std::optional<QString> fileURLPath(const QString& text)
{
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it into some
    // other path.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Percent-decodes; an invalid escape leaves the text as it was.
QString percentDecoded(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%')
            continue;
        // Checked before decoding because fromPercentEncoding accepts broken escapes without an
        // error. One bad escape keeps the whole text: "100%.txt" stays as it is. The uchar casts
        // matter, as isxdigit is undefined for negative values.
        if (i + 2 >= utf8.size() || !isxdigit(uchar(utf8[i + 1])) || !isxdigit(uchar(utf8[i + 2])))
            return text;
    }
    const QByteArray decoded = QByteArray::fromPercentEncoding(utf8);
    QString out = QString::fromUtf8(decoded);
    // Bytes that are not UTF-8 turn into replacement characters, so encoding again gives other
    // bytes: "%FF" fails here and stays undecoded.
    if (out.toUtf8() != decoded) // not UTF-8
        return text;
    return out;
}

// Compares text only, so both paths must be cleaned first. The root counts as below itself, and
// "/w/ab" is not below "/w/a".
bool isBelow(const QString& path, const QString& root)
{
    if (path == root)
        return true;
    const QString prefix = root == u"/" ? root : root + u'/';
    return path.startsWith(prefix);
}

// Matches "#L10", "#L10-20", "#L10-L20", ":12" and ":12:5" at the end of a path.
const QRegularExpression& lineAnchorAtEnd()
{
    static const QRegularExpression re(QStringLiteral("(?:#L\\d+(?:-L?\\d+)?|:\\d+(?::\\d+)?)$"));
    return re;
}

struct Presence {
    bool exists = false;
    bool isDirectory = false;
};

Presence presence(const QString& path, NetworkMounts& mounts)
{
    // Asked before QFileInfo, since a query on an unreachable network mount can block for a long
    // time. Such a path is reported as absent.
    if (mounts.contains(path))
        return {};
    const QFileInfo info(path);
    return {info.exists(), info.isDir()};
}

// The path with its symbolic links resolved must stay within the root with its own resolved.
bool staysWithin(const QString& path, const QString& root, NetworkMounts& mounts)
{
    const QString realPath = QFileInfo(path).canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. The mounts are checked again
    // because a link may lead from a local folder onto a network mount.
    if (realPath.isEmpty() || realRoot.isEmpty() || mounts.contains(realPath))
        return false;
    return isBelow(realPath, realRoot);
}

} // namespace

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QStringList networkMountPoints(const QByteArray& table)
{
    static const QStringList networkTypes{
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),  QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("ncpfs"),     QStringLiteral("afs"),   QStringLiteral("9p"),
        QStringLiteral("ceph"),  QStringLiteral("glusterfs"), QStringLiteral("davfs"), QStringLiteral("lustre"),
    };
    QStringList points;
    // A line is "device point type options …".
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // This also skips the empty piece after the table's last newline.
        if (fields.size() < 3)
            continue;
        const QString type = QString::fromUtf8(fields[2]);
        const bool network = networkTypes.contains(type) || type.startsWith(u"fuse.sshfs")
            || type.startsWith(u"fuse.rclone") || type.startsWith(u"fuse.s3fs") || type.startsWith(u"fuse.curlftpfs");
        if (!network)
            continue;
        // Spaces and the like are written as octal escapes.
        QString point = QString::fromUtf8(fields[1]);
        // The backslash comes last: a folder name holding a real backslash followed by "040" is
        // written "\134040", and decoding "\134" first would then turn it into a space.
        point.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        point.replace(QStringLiteral("\\011"), QStringLiteral("\t"));
        point.replace(QStringLiteral("\\134"), QStringLiteral("\\"));
        points.append(point);
    }
    return points;
}

// Builds a NetworkMounts for this one question; callers with many paths can share one through the
// longer lookUp.
bool onNetworkMount(const QString& path)
{
    NetworkMounts mounts;
    return mounts.contains(path);
}

std::optional<QString> candidate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || characterCount(t) > kMaxTargetLength || hasBreakOrNul(t))
        return std::nullopt;
    if (t.startsWith(u'#') || t.startsWith(u"//"))
        return std::nullopt;
    if (t.startsWith(u"file://", Qt::CaseInsensitive))
        return fileURLPath(t);

    // Named one by one because schemeLike lets digits after the colon pass, so that "main.cpp:12"
    // stays a path; "tel:5551234" has the same shape and must be caught here.
    static const QRegularExpression otherSchemes(
        QStringLiteral("^(?:mailto|tel|sms|data|javascript|vbscript|blob|about|urn|geo|facetime):"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression schemeLike(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:(?!\\d+(?::\\d+)?$)"));
    if (t.contains(u"://") || otherSchemes.match(t).hasMatch() || schemeLike.match(t).hasMatch()
        || t.startsWith(u"www.", Qt::CaseInsensitive))
        return std::nullopt;

    // Drops "#intro" from "a.md#intro" but keeps a line anchor, which lookUp handles. This happens
    // before decoding, so an escaped "%23" remains part of the file name.
    static const QRegularExpression fragment(QStringLiteral("#(?!L\\d+(?:-L?\\d+)?$)[^/]*$"));
    QString stripped = t;
    stripped.replace(fragment, QString());
    const QString decoded = percentDecoded(stripped);
    // Tested again because escapes can hide the slashes: "%2F%2Fhost" decodes to "//host".
    if (decoded.isEmpty() || decoded.startsWith(u"//"))
        return std::nullopt;
    return decoded;
}

// A cheap guess that keeps most code spans from causing a lookup. A true answer proves nothing:
// "and/or" passes, and the disk decides.
bool looksLikePath(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype length = characterCount(t);
    if (length < 2 || length > kMaxCodeLength)
        return false;
    if (t.contains(u"://"))
        return false;
    static const QString refused = QStringLiteral("\n\r\t|;&<>`$*?\"'") + QChar(0);
    for (QChar c : t) {
        if (refused.contains(c))
            return false;
    }
    const QChar first = t.front();
    if (first == u'-' || first == u'@' || first == u'#')
        return false;
    if ((t.startsWith(u"~/") && length >= 3) || (t.startsWith(u'/') && !t.startsWith(u"//"))
        || (t.startsWith(u"./") && length >= 3))
        return true;
    // A slash with spaces on both sides reads as prose or division, as in "a / b".
    static const QRegularExpression spacedSlash(QStringLiteral("\\s/\\s"));
    if (t.contains(u'/') && !spacedSlash.match(t).hasMatch())
        return true;
    // Without a slash, only a name with an extension passes, with or without a position:
    // "main.cpp:12:5" does, "README" does not.
    static const QRegularExpression fileName(
        QStringLiteral("^[A-Za-z0-9._-]+\\.[A-Za-z0-9]{1,10}(?::\\d+(?::\\d+)?)?$"));
    return fileName.match(t).hasMatch();
}

std::optional<Resolved> lookUp(const QString& text, const std::optional<QString>& workspaceRoot, const QString& home)
{
    NetworkMounts mounts;
    return lookUp(text, workspaceRoot, home, mounts);
}

std::optional<Resolved> lookUp(const QString& text, const std::optional<QString>& workspaceRoot, const QString& home,
                               NetworkMounts& mounts)
{
    QString t = text.trimmed();
    if (t.isEmpty() || characterCount(t) > kMaxTargetLength || hasBreakOrNul(t))
        return std::nullopt;
    if (t.startsWith(u"file://", Qt::CaseInsensitive)) {
        const auto path = fileURLPath(t);
        if (!path)
            return std::nullopt;
        t = *path;
    }
    if (t == u"~")
        t = home;
    else if (t.startsWith(u"~/"))
        t = home + u'/' + t.mid(2);

    const bool relative = !t.startsWith(u'/');
    QString full;
    QString root;
    if (!relative) {
        full = QDir::cleanPath(t);
    } else {
        if (!workspaceRoot || workspaceRoot->isEmpty())
            return std::nullopt;
        root = QDir::cleanPath(*workspaceRoot);
        // cleanPath folds ".." away before the check: with root "/w", "../x" becomes "/x" and is
        // refused.
        full = QDir::cleanPath(root + u'/' + t);
        if (!isBelow(full, root))
            return std::nullopt;
    }

    // The full text is tried first, so a file really named "a:12" wins over reading ":12" as a
    // line number.
    const Presence here = presence(full, mounts);
    if (here.exists) {
        if (relative && !staysWithin(full, root, mounts))
            return std::nullopt;
        return Resolved{full, true, here.isDirectory};
    }

    QString stripped = full;
    stripped.replace(lineAnchorAtEnd(), QString());
    if (stripped == full)
        return Resolved{full, false, false};
    const Presence bare = presence(stripped, mounts);
    // A line number makes sense only for a file, so a folder found this way counts as not found,
    // and the answer keeps the path with its anchor.
    if (!bare.exists || bare.isDirectory)
        return Resolved{full, false, false};
    if (relative && !staysWithin(stripped, root, mounts))
        return std::nullopt;
    // The anchor is gone from the result: "/w/main.cpp:12" yields "/w/main.cpp", and the line
    // number is not passed on.
    return Resolved{stripped, true, false};
}

QUrl makeOpenURL(const QString& path)
{
    return internallinks::makeFileURL(path);
}

std::optional<QString> pathFromOpenURL(const QUrl& url)
{
    return internallinks::fileLinkPath(url);
}

} // namespace ostrel::filelinks
