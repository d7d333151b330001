// Which texts name files, how they are found (and kept inside the Workspace),
// the link round trip, the menus' texts (a picture's menu among them), the
// cached resolve, and what may be opened rather than revealed.

#include <atomic>

#include <sched.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "files/FileLinkMenus.h"
#include "files/FileLinkResolver.h"
#include "files/FileLinks.h"
#include "files/FileOpening.h"
#include "support/TestMain.h"

using namespace ostrel;
using filelinks::Resolved;

// Test data columns store values by metatype, so the picture source type has to be declared before
// a column of it can be added or fetched. The macro has to sit outside every namespace and take
// the fully qualified name.
Q_DECLARE_METATYPE(ostrel::PreviewImage::Source)

namespace {

// Creates missing parent folders, then the file itself, replacing content that was there. The
// default content is one byte, so the files are not empty.
void touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure this records the error and leaves `touch` alone; the calling test carries on. The
    // macro returns without a value, which is why helpers that use it must be void.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The length counts UTF-16 code units, which equals characters for the plain letters used here.
QString repeated(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

// Each test takes its rows from the slot of the same name ending in `_data`, if there is one. The
// disk tests share one temporary tree that `initTestCase` builds before the first of them. That
// tree is not reset in between: `cachedResolve` adds `late.md` to the Workspace and `waysOnDisk`
// adds `run-me` beside it, so a new test must not count on those names being absent. The temporary
// folder is removed with the object.
class TestFileLinks : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;    // the Workspace
    QString m_home;
    QString m_outside; // beside the Workspace

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The temporary folder may itself be reached through a link. Taking its canonical path
        // keeps such links out of the prefix, so full paths can be compared as text and `escape`
        // and `inside` are the only links that matter.
        m_root = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/work");
        m_home = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/home");
        m_outside = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/outside");
        // This also creates the Workspace folder, which must exist before the two links are placed
        // in it.
        touch(m_root + QStringLiteral("/src/main.cpp"));
        touch(m_root + QStringLiteral("/notes.md"));
        touch(m_home + QStringLiteral("/todo.txt"));
        touch(m_outside + QStringLiteral("/secret.txt"));
        // The first argument is the target, the second the link. `escape` leads from the Workspace
        // to the folder beside it, while `inside` leads to `src` and so stays within; the lookup
        // rows need one of each.
        QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/escape")));
        QVERIFY(QFile::link(m_root + QStringLiteral("/src"), m_root + QStringLiteral("/inside")));
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "-" for none

        // 2 + 1998 = 2000 characters is the longest text still accepted; the next row has one more
        // and yields none.
        QTest::newRow("2000 characters") << (QStringLiteral("a/") + repeated(u'b', 1998)) << (QStringLiteral("a/") + repeated(u'b', 1998));
        QTest::newRow("2001 characters") << (QStringLiteral("a/") + repeated(u'b', 1999)) << "-";
        // Two blanks, not a zero-length text: blanks alone count as nothing.
        QTest::newRow("empty") << "  " << "-";
        QTest::newRow("line break inside") << "a\nb.txt" << "-";
        QTest::newRow("only a fragment") << "#section" << "-";
        QTest::newRow("scheme-relative") << "//host/a.txt" << "-";
        // A fragment that names a section is no part of the file name and goes. One of the form
        // `L10-L20` is a place in the file and stays, to be dealt with by the lookup.
        QTest::newRow("section fragment dropped") << "notes.md#usage" << "notes.md";
        QTest::newRow("line anchor kept") << "src/a.cpp#L10-L20" << "src/a.cpp#L10-L20";
        QTest::newRow("line and column after a colon") << "main.cpp:12:4" << "main.cpp:12:4";
        // A file URL comes back as a plain path with its escapes decoded, so `%20` turns into a
        // space.
        QTest::newRow("file URL without host") << "file:///tmp/a%20b.txt" << "/tmp/a b.txt";
        // Scheme and host are matched without regard to case, and `localhost` counts the same as
        // no host.
        QTest::newRow("file URL on LOCALHOST") << "FILE://LOCALHOST/tmp/x" << "/tmp/x";
        QTest::newRow("file URL on another host") << "file://server/tmp/x" << "-";
        QTest::newRow("web address") << "https://example.com/a.png" << "-";
        QTest::newRow("mailto") << "mailto:someone@example.com" << "-";
        QTest::newRow("javascript") << "JavaScript:alert(1)" << "-";
        QTest::newRow("drive letter") << "C:\\dir\\file.txt" << "-";
        QTest::newRow("scheme without slashes") << "x-app:open" << "-";
        QTest::newRow("www") << "www.example.com/page" << "-";
        // `zz` is not a hexadecimal number, so the text is kept as written instead of being
        // refused or losing characters.
        QTest::newRow("invalid escape stays") << "a%zzb.txt" << "a%zzb.txt";
        QTest::newRow("escaped tilde") << "%7E/notes.md" << "~/notes.md";
        // The raw text has no leading slashes, but decoded it is `//host/a`. The refusal of
        // scheme-relative texts therefore has to hold for the decoded form; a check made only
        // before decoding would let this through.
        QTest::newRow("decodes to scheme-relative") << "%2F%2Fhost/a" << "-";
    }
    void candidates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // `-` stands in for an empty result, so one comparison covers both outcomes.
        const auto got = filelinks::candidate(text);
        QCOMPARE(got.value_or(QStringLiteral("-")), expected);
    }

    void pathLooks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("looks");

        // One slash and 499 letters make 500 characters, the last length accepted; 501 is refused.
        QTest::newRow("500 characters") << (QStringLiteral("/") + repeated(u'a', 499)) << true;
        QTest::newRow("501 characters") << (QStringLiteral("/") + repeated(u'a', 500)) << false;
        QTest::newRow("one character") << "/" << false;
        // Without a slash a name needs an extension to count, and the line and column after it do
        // not get in the way. `Makefile` in the next row has neither slash nor extension.
        QTest::newRow("name with line and column") << "main.cpp:12:4" << true;
        QTest::newRow("name without extension") << "Makefile" << false;
        QTest::newRow("prose with a spaced slash") << "this / that" << false;
        // The spaced slash that rules out the row above does not matter once the text starts with
        // `~/`.
        QTest::newRow("home prefix before prose") << "~/a / b" << true;
        QTest::newRow("absolute") << "/etc/hosts" << true;
        // This differs from `candidate`, which refuses texts that start with two slashes. The two
        // functions judge separately, so passing one says nothing about the other.
        QTest::newRow("double slash passes as a path with slashes") << "//etc/hosts" << true;
        QTest::newRow("dot slash") << "./run" << true;
        QTest::newRow("relative with slash") << "src/main.cpp" << true;
        QTest::newRow("option") << "-rf/x" << false;
        QTest::newRow("shell pipe") << "a/b | c" << false;
        QTest::newRow("variable") << "$HOME/x" << false;
        QTest::newRow("glob") << "src/*.cpp" << false;
        QTest::newRow("address") << "http://x/y" << false;
        QTest::newRow("decorator") << "@scope/pkg" << false;
    }
    void pathLooks()
    {
        QFETCH(QString, text);
        QFETCH(bool, looks);
        QCOMPARE(filelinks::looksLikePath(text), looks);
    }

    void lookUps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<QString>("path"); // "-" for none; relative to the temporary folder otherwise
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("isDirectory");

        QTest::newRow("relative file") << "src/main.cpp" << true << "work/src/main.cpp" << true << false;
        QTest::newRow("relative without a Workspace") << "src/main.cpp" << false << "-" << false << false;
        QTest::newRow("folder") << "src" << true << "work/src" << true << true;
        // From `work` the two dots lead to the temporary folder, so the file does exist; it is
        // refused because a relative text may not end up outside the Workspace.
        QTest::newRow("climbs out") << "../outside/secret.txt" << true << "-" << false << false;
        // Containment is judged by where the path ends, not by its steps: this one leaves `work`,
        // comes back and is returned in its short form.
        QTest::newRow("climbs out and back in") << "src/../../work/notes.md" << true << "work/notes.md" << true << false;
        // No dots here: the text looks contained, and only following the link shows that the file
        // lies in `outside`. Comparing path prefixes alone would accept it.
        QTest::newRow("link out of the Workspace, relative") << "escape/secret.txt" << true << "-" << false << false;
        // The link is followed for the containment check only. The path handed back still goes
        // through `inside` and not through `src`.
        QTest::newRow("link inside the Workspace") << "inside/main.cpp" << true << "work/inside/main.cpp" << true << false;
        // The same file as in the refused relative row. An absolute path is not held to the
        // Workspace, so it is found, again with the link left in the path.
        QTest::newRow("link out, reached by absolute path") << "@ROOT/escape/secret.txt" << true
                                                            << "work/escape/secret.txt" << true << false;
        QTest::newRow("line suffix stripped") << "src/main.cpp:12:4" << true << "work/src/main.cpp" << true << false;
        QTest::newRow("line anchor stripped") << "notes.md#L3-L9" << true << "work/notes.md" << true << false;
        // The suffix goes only when the name without it is an existing file. `nothing.cpp` is
        // missing too, so the text keeps its `:3` and is reported as not existing.
        QTest::newRow("missing with suffix") << "nothing.cpp:3" << true << "work/nothing.cpp:3" << false << false;
        // `src` does exist but is a folder, and a line number makes no sense there, so the suffix
        // stays and the lookup misses.
        QTest::newRow("suffix never strips to a folder") << "src:3" << true << "work/src:3" << false << false;
        QTest::newRow("home") << "~/todo.txt" << false << "home/todo.txt" << true << false;
        QTest::newRow("file URL") << "file://@ROOT/notes.md" << false << "work/notes.md" << true << false;
        QTest::newRow("missing absolute") << "@ROOT/gone.txt" << false << "work/gone.txt" << false << false;
    }
    void lookUps()
    {
        QFETCH(QString, text);
        QFETCH(bool, withRoot);
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QFETCH(bool, isDirectory);
        // Rows write the root as a placeholder, which has to be replaced before the lookup sees
        // the text.
        text.replace(QStringLiteral("@ROOT"), m_root);
        const auto got = filelinks::lookUp(text, withRoot ? std::optional(m_root) : std::nullopt, m_home);
        // No result at all is not the same as a missing file: the latter still carries a path,
        // with `exists` false. The early return keeps the comparisons below from reading an empty
        // result.
        if (path == u"-") {
            QVERIFY2(!got, qPrintable(got ? got->path : QString()));
            return;
        }
        QVERIFY(got);
        const QString base = QDir(m_dir.path()).canonicalPath() + u'/';
        QCOMPARE(got->path, base + path);
        QCOMPARE(got->exists, exists);
        QCOMPARE(got->isDirectory, isDirectory);
    }

    void linkRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        // Left bare in a query, `&`, `=`, `#` and `%` would end the value or change it, so the
        // path survives only if they are escaped.
        QTest::newRow("every awkward character") << QStringLiteral("a&b=c#d+e%f g é");
        // Form decoding would turn the plus into a space and name a different file.
        QTest::newRow("plus is not a space") << QStringLiteral("/x/a+b");
        // The path itself contains what looks like two `path` parameters. It must come back whole,
        // not cut at the ampersand or replaced by `/etc/passwd`.
        QTest::newRow("query-like") << QStringLiteral("/x?path=/etc/passwd&path=y");
    }
    void linkRoundTrip()
    {
        QFETCH(QString, path);
        const QUrl url = filelinks::makeOpenURL(path);
        QCOMPARE(url.scheme(), QStringLiteral("ostrel-file"));
        QCOMPARE(filelinks::pathFromOpenURL(url), std::optional(path));
        // Going through text and parsing again catches what the URL object alone would hide,
        // namely characters that are lost or decoded once the link is written out.
        QCOMPARE(filelinks::pathFromOpenURL(QUrl(url.toString(QUrl::FullyEncoded))), std::optional(path));
    }

    void shortening_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPath");
        QTest::addColumn<QString>("expected");

        // 27 + 29 = 56 characters, the longest path shown whole.
        const QString p56 = repeated(u'a', 27) + repeated(u'b', 29);
        // 27 + 1 + 29 = 57, one too many. The result keeps the first 27 and the last 28 around the
        // ellipsis, 56 in total, so the `x` and one `b` go. Different letters on each side show
        // where the cut falls.
        const QString p57 = repeated(u'a', 27) + u'x' + repeated(u'b', 29);
        QTest::newRow("path of 56 whole") << p56 << true << p56;
        QTest::newRow("path of 57 shortened") << p57 << true << (repeated(u'a', 27) + u'…' + repeated(u'b', 28));
        const QString s80 = repeated(u'c', 80);
        // 39 + 1 + 41 = 81. The first 39 and the last 40 stay, which with the ellipsis makes 80
        // again.
        const QString s81 = repeated(u'c', 39) + u'x' + repeated(u'd', 41);
        QTest::newRow("sentence of 80 whole") << s80 << false << s80;
        QTest::newRow("sentence of 81 shortened") << s81 << false << (repeated(u'c', 39) + u'…' + repeated(u'd', 40));
        // An accented letter written as two code points is one character.
        const QString accent = QStringLiteral("e\u0301");
        // 57 letters but 114 code units. The expected cut is the same 27 and 28 as for plain
        // letters; counting code units would shorten too early and could part a letter from its
        // accent.
        QString p57accents;
        for (int i = 0; i < 57; ++i)
            p57accents += accent;
        QString short57;
        for (int i = 0; i < 27; ++i)
            short57 += accent;
        short57 += u'…';
        for (int i = 0; i < 28; ++i)
            short57 += accent;
        QTest::newRow("characters, not code units") << p57accents << true << short57;
    }
    void shortening()
    {
        QFETCH(QString, text);
        QFETCH(bool, isPath);
        QFETCH(QString, expected);
        QCOMPARE(isPath ? filelinkmenus::shortenedPath(text) : filelinkmenus::shortenedSentence(text), expected);
    }

    void localMenus()
    {
        using filelinkmenus::Action;
        using Type = filelinkmenus::Item::Type;
        const QString home = QStringLiteral("/home/me");

        // The `true` after the lookup result is what separates this menu from the remote one
        // below, where `false` brings up the heading with the computer's name.
        const auto found = filelinkmenus::localMenu(QStringLiteral("~/a.txt"), Resolved{home + QStringLiteral("/a.txt"), true, false},
                                                    true, QStringLiteral("Studio"), home);
        // The size comes first because the lines after it index up to 4.
        QCOMPARE(found.size(), 5);
        QCOMPARE(found[0].type, Type::header);
        QCOMPARE(found[0].title, QStringLiteral("~/a.txt"));
        QCOMPARE(found[1].title, QStringLiteral("Open"));
        QCOMPARE(found[1].action, Action::open);
        QCOMPARE(found[2].title, QStringLiteral("Show in Folder"));
        QCOMPARE(found[3].type, Type::separator);
        QCOMPARE(found[4].title, QStringLiteral("Copy Path"));

        const auto folder = filelinkmenus::localMenu(QStringLiteral("/srv"), Resolved{QStringLiteral("/srv"), true, true},
                                                     true, QStringLiteral("Studio"), home);
        QCOMPARE(folder[1].title, QStringLiteral("Open Folder"));

        // The header is built from the looked-up path, not from the clicked `x.txt`. Here that
        // path is the home folder itself, which shortens to a bare `~` without a slash.
        const auto missing = filelinkmenus::localMenu(QStringLiteral("x.txt"), Resolved{home, false, false}, true,
                                                      QStringLiteral("Studio"), home);
        QCOMPARE(missing[0].title, QStringLiteral("~"));
        QCOMPARE(missing[1].title, QStringLiteral("File not found on this computer"));
        QVERIFY(!missing[1].enabled);

        // With no lookup result the path line comes from the clicked text, still shortened against
        // the given home. It is disabled, and copying is left as the last entry.
        const auto remote = filelinkmenus::localMenu(QStringLiteral("/home/me/b.txt"), std::nullopt, false,
                                                     QStringLiteral("Studio"), home);
        QCOMPARE(remote[0].title, QStringLiteral("On Studio"));
        QCOMPARE(remote[1].title, QStringLiteral("~/b.txt"));
        QVERIFY(!remote[1].enabled);
        QCOMPARE(remote.last().action, Action::copyPath);

        // "Copy Path" takes the full looked-up path (even of a missing file), else the text as clicked.
        QCOMPARE(filelinkmenus::copiedPath(QStringLiteral("x:3"), Resolved{QStringLiteral("/w/x:3"), false, false}),
                 QStringLiteral("/w/x:3"));
        QCOMPARE(filelinkmenus::copiedPath(QStringLiteral("x:3"), std::nullopt), QStringLiteral("x:3"));

        // An empty kind means the file was not found; a kind that is present decides between the
        // wording for a file and for a folder.
        const auto workspace = filelinkmenus::workspaceMenu(QStringLiteral("a/b"), std::nullopt);
        QCOMPARE(workspace[1].title, QStringLiteral("File not found in the Workspace"));
        const auto workspaceFolder = filelinkmenus::workspaceMenu(QStringLiteral("a/b"), RelativeFilesKind::directory);
        QCOMPARE(workspaceFolder[1].title, QStringLiteral("Open Folder"));
        QCOMPARE(workspaceFolder[2].title, QStringLiteral("Show in Folder"));
    }

    void pictureMenus_data()
    {
        QTest::addColumn<PreviewImage::Source>("source");
        QTest::addColumn<QStringList>("entries"); // title|symbol|action
        QTest::addColumn<QString>("address");     // what the copy entry copies; empty: nothing

        // Spaces, a number sign and non-ASCII text must survive as the file system and the web write them.
        QTest::newRow("file")
            << PreviewImage::Source{PreviewImage::File{QUrl::fromLocalFile(QStringLiteral("/home/me/shots/a b#1 é.png"))}}
            << QStringList{"Preview|eye|preview", "Open|arrow.up.right.square|open", "Show in Folder|folder|reveal",
                           "Copy Path|link|copy"}
            << QStringLiteral("/home/me/shots/a b#1 é.png");
        // The copied address is fully encoded: the `é` becomes `%C3%A9`, while the existing `%20`
        // stays as it is and is not escaped a second time to `%2520`.
        QTest::newRow("web")
            << PreviewImage::Source{PreviewImage::Remote{QUrl(QStringLiteral("https://h.example/p/a%20b.png?size=2&v=é#top"))}}
            << QStringList{"Preview|eye|preview", "Open in Browser|safari|open", "Copy Image Address|link|copy"}
            << QStringLiteral("https://h.example/p/a%20b.png?size=2&v=%C3%A9#top");
        // No address of their own outside the app: only "Preview".
        QTest::newRow("served by the server")
            << PreviewImage::Source{PreviewImage::Served{QUrl(QStringLiteral("http://127.0.0.1:8800/api/files/image?path=a.png")),
                                                         QStringLiteral("a.png")}}
            << QStringList{"Preview|eye|preview"} << QString();
        // `P` is not a hexadecimal digit, so the escape ends after `89` and the bytes are the
        // start of a PNG file.
        QTest::newRow("not sent yet")
            << PreviewImage::Source{PreviewImage::Pending{QUuid::createUuid(), QByteArray("\x89PNG")}}
            << QStringList{"Preview|eye|preview"} << QString();
    }
    void pictureMenus()
    {
        QFETCH(PreviewImage::Source, source);
        QFETCH(QStringList, entries);
        QFETCH(QString, address);
        using filelinkmenus::Action;
        // Turns the action into text so that a whole entry compares as one string and a failure
        // prints readably. With no default case, compilers can warn when a new action is not
        // handled.
        const auto name = [](Action action) {
            switch (action) {
            case Action::preview: return QStringLiteral("preview");
            case Action::open: return QStringLiteral("open");
            case Action::reveal: return QStringLiteral("reveal");
            case Action::copyPath: return QStringLiteral("copy");
            case Action::none: break;
            }
            return QStringLiteral("none");
        };
        QStringList shown;
        for (const auto& item : filelinkmenus::pictureMenu(source)) {
            // A picture's menu has neither header nor separators, unlike the menus for file texts,
            // so each entry must be a plain one.
            QCOMPARE(item.type, filelinkmenus::Item::Type::item);
            QVERIFY(item.enabled);
            shown.append(item.title + u'|' + item.symbol + u'|' + name(item.action));
        }
        QCOMPARE(shown, entries);
        // No address and an empty one compare equal here, which lets the rows use an empty text
        // for nothing to copy.
        QCOMPARE(filelinkmenus::pictureAddress(source).value_or(QString()), address);
    }

    void cachedResolve()
    {
        // Counted on a worker thread and read here, hence atomic. The counter and the clock are
        // declared before the resolver because its functions hold references to them, and locals
        // are destroyed in reverse order.
        std::atomic<int> lookUps = 0;
        // The resolver reads the time through this variable, so the test ages entries by adding
        // milliseconds instead of waiting.
        qint64 now = 1'000'000;
        FileLinkResolver resolver(
            [&lookUps](QString text, std::optional<QString> root, QString home) {
                ++lookUps; // only ever from one worker at a time in this test
                return filelinks::lookUp(text, root, home);
            },
            [&now] { return now; }, m_home);
        QSignalSpy answered(&resolver, &FileLinkResolver::answered);

        // Not a path: no lookup at all.
        QCOMPARE(resolver.resolve(QStringLiteral("not a path"), m_root), std::nullopt);
        QCOMPARE(resolver.size(), 0);

        // First ask: none now, the answer comes later and is then kept 60 s.
        QCOMPARE(resolver.resolve(QStringLiteral("notes.md"), m_root), std::nullopt);
        // The wait runs the event loop, which the answer needs to get back to this thread.
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 5000);
        const auto found = resolver.resolve(QStringLiteral("notes.md"), m_root);
        QVERIFY(found && found->exists);
        // At an age of 59,999 ms the entry still counts. The lookup count of 1 below shows that
        // the answer came from the cache and not from a fresh look.
        now += 60'000 - 1;
        QVERIFY(resolver.resolve(QStringLiteral("notes.md"), m_root));
        QCOMPARE(lookUps.load(), 1);

        // A miss is kept 10 s; the same text against no root is another key.
        QCOMPARE(resolver.resolve(QStringLiteral("late.md"), m_root), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(lookUps.load(), 2, 5000);
        // The count rises before the disk is read, so waiting for it alone is not enough: the file
        // created below could then be found by this very lookup. Once the size is 2 the miss has
        // been stored.
        QTRY_COMPARE_WITH_TIMEOUT(resolver.size(), 2, 5000);
        touch(m_root + QStringLiteral("/late.md"));
        // An age of exactly 10,000 ms is already too old, so the next call returns nothing and
        // starts a new lookup.
        now += 10'000;
        QCOMPARE(resolver.resolve(QStringLiteral("late.md"), m_root), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(resolver.resolve(QStringLiteral("late.md"), m_root).has_value(), 5000);
        // One lookup for `notes.md` and two for `late.md`. The polling above repeats the question,
        // so asking again while an answer is on its way must not start another lookup.
        QCOMPARE(lookUps.load(), 3);
    }

    void answersComeAfterResolveReturns()
    {
        // On one core the worker often finishes before the lookup waits for
        // it. Even then `answered` must not come while the caller is still
        // inside `resolve`, and the answer must be kept.
        cpu_set_t before;
        QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Takes the first core this process may use. Core 0 might not be among them, and pinning
        // to a forbidden core fails.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        // Every thread of the process, the pool's workers among them.
        const auto pinAll = [](const cpu_set_t& set) {
            // Linux lists each thread of the process here as a folder named by its thread id.
            // Threads started later inherit the affinity of the thread that creates them.
            const auto tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& task : tasks)
                sched_setaffinity(task.toInt(), sizeof set, &set);
        };
        pinAll(one);
        // Runs on a failed check as well, since those return early; otherwise the tests that
        // follow would stay on one core.
        const auto restore = qScopeGuard([&] { pinAll(before); });

        // Answers at once without touching the disk, which gives the worker the best chance to
        // finish before `resolve` returns. The clock stands still, so no entry expires during the
        // test.
        FileLinkResolver resolver(
            [](QString text, std::optional<QString>, QString) { return std::optional(Resolved{text, true, false}); },
            [] { return qint64(0); }, m_home);
        bool inside = false;
        int early = 0;
        int answers = 0;
        connect(&resolver, &FileLinkResolver::answered, this, [&] {
            // Adds 1 if the signal arrives while `resolve` is still on the stack, and 0 otherwise.
            early += inside;
            ++answers;
        });
        // The outcome depends on thread timing, so one ask would prove little. The number must not
        // exceed `kMaxEntries`, or the size check below could not be met.
        const int asks = 1000;
        for (int i = 0; i < asks; ++i) {
            inside = true;
            resolver.resolve(QStringLiteral("/f%1.txt").arg(i), std::nullopt);
            inside = false;
        }
        QTRY_COMPARE_WITH_TIMEOUT(resolver.size(), asks, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(answers, asks, 5000);
        QCOMPARE(early, 0);
        // Each answer must be there at the first repeat, without another wait: an early finish may
        // not cost the entry.
        for (int i = 0; i < asks; ++i)
            QVERIFY(resolver.resolve(QStringLiteral("/f%1.txt").arg(i), std::nullopt));
    }

    void cacheBound()
    {
        qint64 now = 0;
        // Even an empty answer takes up an entry, so the bound covers those too. Time does not
        // move here, so entries can leave only by eviction, not by age.
        FileLinkResolver resolver([](QString, std::optional<QString>, QString) { return std::optional<Resolved>(); },
                                  [&now] { return now; }, m_home);
        QSignalSpy answered(&resolver, &FileLinkResolver::answered);
        // The texts are distinct absolute paths, so each is a key of its own and passes the path
        // check.
        for (int i = 0; i < FileLinkResolver::kMaxEntries; ++i)
            resolver.resolve(QStringLiteral("/f%1.txt").arg(i), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), FileLinkResolver::kMaxEntries, 20000);
        QCOMPARE(resolver.size(), FileLinkResolver::kMaxEntries);
        // A new key evicts exactly one.
        resolver.resolve(QStringLiteral("/new.txt"), std::nullopt);
        // The extra answer shows that the new key was looked up and not turned away; the unchanged
        // size then means an old entry made room for it.
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), FileLinkResolver::kMaxEntries + 1, 5000);
        QCOMPARE(resolver.size(), FileLinkResolver::kMaxEntries);
    }

    void networkMounts()
    {
        // A path on a network file system is never looked at: the mount table decides which those are.
        const QByteArray table = "/dev/sda1 / ext4 rw,relatime 0 0\n"
                                 "server:/export /mnt/nfs nfs4 rw 0 0\n"
                                 "//nas/share /mnt/my\\040share cifs rw 0 0\n"
                                 "me@host: /home/me/remote fuse.sshfs rw 0 0\n"
                                 "tmpfs /tmp tmpfs rw 0 0\n"
                                 "broken line\n";
        QCOMPARE(filelinks::networkMountPoints(table),
                 (QStringList{"/mnt/nfs", "/mnt/my share", "/home/me/remote"}));
        // This one depends on the machine: it holds only if the temporary folder is on a local
        // file system.
        QVERIFY(!filelinks::onNetworkMount(m_root + QStringLiteral("/notes.md")));
    }

    void runnableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("runnable");

        QTest::newRow("text file") << "notes.txt" << QByteArray("hello") << false << false;
        QTest::newRow("picture") << "a.png" << QByteArray("\x89PNG\r\n\x1A\n", 8) << false << false;
        // Same name and content as the first row, so the permission bit alone makes the
        // difference. Name, first bytes and bit are each enough by themselves.
        QTest::newRow("executable bit") << "notes.txt" << QByteArray("hello") << true << true;
        // Neither the name nor the bit gives this away; the `#!` at the start does.
        QTest::newRow("script without extension") << "run" << QByteArray("#!/bin/sh\nrm -rf ~\n") << false << true;
        // The literal is split because `E` is a hexadecimal digit and would otherwise be read as
        // part of the `\x7F` escape.
        QTest::newRow("ELF program") << "tool" << QByteArray("\x7F" "ELF\x02\x01", 6) << false << true;
        QTest::newRow("desktop entry") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=x\n") << false << true;
        QTest::newRow("AppImage") << "Tool.AppImage" << QByteArray("\x7F" "ELF", 4) << false << true;
        // The lower-case suffix and the plain content leave only the name to go by, so its case
        // must not matter.
        QTest::newRow("AppImage by name") << "Tool.appimage" << QByteArray("data") << false << true;
        QTest::newRow("shell script by name") << "setup.sh" << QByteArray("echo") << false << true;
        QTest::newRow("python script") << "tool.py" << QByteArray("print(1)") << false << true;
        // The length is given because the data ends in a zero byte, which would otherwise be taken
        // as the end of the string.
        QTest::newRow("Windows program") << "setup.exe" << QByteArray("MZ\x90\0", 4) << false << true;
    }
    void runnableFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(bool, executable);
        QFETCH(bool, runnable);
        QCOMPARE(fileopening::looksRunnable(name, head, executable), runnable);
    }

    void waysOnDisk()
    {
        const QString script = m_dir.path() + QStringLiteral("/run-me");
        touch(script, "#!/bin/sh\n");
        // Set after writing, so that the file on disk carries both signs of a program: the
        // executable bit and the `#!` line.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(fileopening::wayFor(script), fileopening::Way::reveal);
        QCOMPARE(fileopening::wayFor(m_root + QStringLiteral("/notes.md")), fileopening::Way::open);
        // Folders normally carry execute bits as well, for entering them, so that bit must not
        // turn a folder into something to run.
        QCOMPARE(fileopening::wayFor(m_root + QStringLiteral("/src")), fileopening::Way::open);
        // A path that cannot be examined falls back to `reveal`, not to `open`.
        QCOMPARE(fileopening::wayFor(m_root + QStringLiteral("/missing")), fileopening::Way::reveal);
    }
};

// The class with `Q_OBJECT` lives in a source file, so its moc output has to be included here,
// after the class; without it the test slots could not be found and the program would not link.
OSTREL_TEST_GUILESS_MAIN(TestFileLinks)
#include "tst_filelinks.moc"
