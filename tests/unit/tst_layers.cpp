// The folders of src/ include each other in one direction only, and no files
// include each other in a loop. Reads every source file under src/ and
// places each quoted include the way the compiler finds it.

#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "support/TestMain.h"

namespace {

// ---- the allowed order ------------------------------------------------------

// The folders of src/core, lowest first. A folder includes its own files and
// those of the folders on lower lines; folders on one line do not include each
// other (what two of them share moves down). `message` sits below `files`:
// file links are built on the markdown link rules.
const QList<QStringList> coreLayers = {
    {"model"},
    {"platform"},
    {"settings"},
    {"api"},
    {"services"},
    {"store"},
    {"environments"},
    {"pairing"},
    {"window"},
    {"message"},
    {"files", "prompt", "workspace"},
    {"chat", "composer", "agents", "commands", "settingspages", "updates", "notifications"},
    {"shell"},
};

// What each part of src/ includes besides its own files.
const QHash<QString, QStringList> partIncludes = {
    {"common", {}},
    {"core", {"common"}},
    {"platform", {"common", "core"}},
    {"ui", {"common", "core"}},
    {"app", {"common", "core", "platform", "ui"}},
    {"broker", {"common"}},
};

// Rules singletons answer from the values they are given: they reach no
// client and no store.
const QStringList rulesNever = {"core/api/OstrelClient.h", "core/store/OstrelStore.h"};
const QRegularExpression rulesClass(QStringLiteral("(Rules|Style|Looks)$"));

// ---- reading the tree -------------------------------------------------------

struct Include {
    QString target; // path under src/
    int line = 0;
};

struct Tree {
    QString root;
    QSet<QString> files;                      // paths under src/
    QHash<QString, QStringList> byName;       // file name -> paths
    QHash<QString, QString> text;
    QHash<QString, QList<Include>> includes;  // resolved quoted includes
};

QString partOf(const QString& path)
{
    return path.section(u'/', 0, 0);
}

// "core/store" for core and ui files in a subfolder, else the part.
QString folderOf(const QString& path)
{
    const QStringList parts = path.split(u'/');
    if ((parts[0] == u"core" || parts[0] == u"ui") && parts.size() > 2)
        return parts[0] + u'/' + parts[1];
    return parts[0];
}

// Where the compiler looks for a quoted include of a file in `part`, after the
// file's own folder: the part's own folders first, then those of the parts it
// links.
QStringList searchRoots(const QString& part)
{
    if (part == u"ui")
        return {"ui/", "core/", ""};
    if (part == u"core")
        return {"core/", ""};
    if (part == u"app")
        return {"app/", "ui/", "core/", ""};
    return {part + u'/', "core/", ""};
}

Tree readTree(const QString& root)
{
    Tree tree;
    tree.root = root;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root).relativeFilePath(it.next());
        QFile file(it.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        tree.files.insert(path);
        tree.byName[QFileInfo(path).fileName()].append(path);
        tree.text.insert(path, QString::fromUtf8(file.readAll()));
    }
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\")"),
                                            QRegularExpression::MultilineOption);
    for (const QString& path : std::as_const(tree.files)) {
        const QString& source = tree.text[path];
        const QString dir = QFileInfo(path).path();
        auto matches = include.globalMatch(source);
        while (matches.hasNext()) {
            const auto match = matches.next();
            const QString name = match.captured(1);
            QString found;
            const QString local = QDir::cleanPath(dir + u'/' + name);
            if (tree.files.contains(local))
                found = local;
            for (const QString& base : searchRoots(partOf(path))) {
                if (found.isEmpty() && tree.files.contains(base + name))
                    found = base + name;
            }
            // The generated type registrations need each folder of core and
            // some of ui on the include path, so a bare name can reach a
            // neighbour: place it when only one file has that name.
            const QStringList same = tree.byName.value(name);
            if (found.isEmpty() && !name.contains(u'/') && same.size() == 1)
                found = same.first();
            if (found.isEmpty() || found == path)
                continue; // generated (moc, registrations) or outside src/
            const int line = int(source.left(match.capturedStart()).count(u'\n')) + 1;
            tree.includes[path].append({found, line});
        }
    }
    return tree;
}

int coreRank(const QString& folder)
{
    for (qsizetype i = 0; i < coreLayers.size(); ++i) {
        if (coreLayers[i].contains(folder.section(u'/', 1)))
            return int(i);
    }
    return -1;
}

QString at(const QString& path, const Include& include)
{
    return QStringLiteral("%1:%2 includes %3").arg(path).arg(include.line).arg(include.target);
}

// The header loops, each as the files of one loop, found by a depth-first walk.
QStringList includeLoops(const Tree& tree)
{
    QStringList loops;
    QHash<QString, int> state; // 1 on the walk's path, 2 done
    QStringList path;
    std::function<void(const QString&)> walk = [&](const QString& file) {
        state[file] = 1;
        path.append(file);
        for (const Include& include : tree.includes.value(file)) {
            const int seen = state.value(include.target);
            if (seen == 1) {
                const QStringList loop = path.mid(path.indexOf(include.target));
                loops.append(loop.join(QStringLiteral(" -> ")) + QStringLiteral(" -> ") + include.target);
            } else if (seen == 0) {
                walk(include.target);
            }
        }
        path.removeLast();
        state[file] = 2;
    };
    QStringList files(tree.files.begin(), tree.files.end());
    files.sort();
    for (const QString& file : std::as_const(files)) {
        if (state.value(file) == 0)
            walk(file);
    }
    return loops;
}

// The files (header and source) that hold a rules singleton.
QSet<QString> rulesFiles(const Tree& tree)
{
    static const QRegularExpression singleton(
        QStringLiteral(R"((?:class|struct)\s+(\w+)[^;{]*\{[^}]*?QML_SINGLETON)"));
    QSet<QString> out;
    for (auto it = tree.text.cbegin(); it != tree.text.cend(); ++it) {
        if (!it.key().endsWith(u".h") || !it.value().contains(u"QML_SINGLETON"))
            continue;
        auto matches = singleton.globalMatch(it.value());
        while (matches.hasNext()) {
            if (rulesClass.match(matches.next().captured(1)).hasMatch()) {
                out.insert(it.key());
                out.insert(it.key().chopped(2) + QStringLiteral(".cpp"));
            }
        }
    }
    return out;
}

} // namespace

class TestLayers : public QObject {
    Q_OBJECT

    Tree m_tree;

private slots:
    void initTestCase()
    {
        m_tree = readTree(QStringLiteral(OSTREL_SOURCE_DIR));
        QVERIFY2(m_tree.files.size() > 100, qPrintable(m_tree.root));
    }

    // A new folder of core must take its place in the table.
    void everyCoreFolderHasALayer()
    {
        QStringList unplaced;
        for (const QString& path : std::as_const(m_tree.files)) {
            const QString folder = folderOf(path);
            if (partOf(path) == u"core" && folder.contains(u'/') && coreRank(folder) < 0 && !unplaced.contains(folder))
                unplaced.append(folder);
        }
        QVERIFY2(unplaced.isEmpty(), qPrintable(unplaced.join(u", ")));
        for (const QString& path : std::as_const(m_tree.files))
            QVERIFY2(partIncludes.contains(partOf(path)), qPrintable(path));
    }

    void includesPointDown()
    {
        QStringList wrong;
        for (auto it = m_tree.includes.cbegin(); it != m_tree.includes.cend(); ++it) {
            const QString& from = it.key();
            for (const Include& include : it.value()) {
                const QString fromPart = partOf(from), toPart = partOf(include.target);
                if (fromPart != toPart) {
                    if (!partIncludes.value(fromPart).contains(toPart))
                        wrong.append(at(from, include));
                    continue;
                }
                const QString fromFolder = folderOf(from), toFolder = folderOf(include.target);
                if (fromPart != u"core" || fromFolder == toFolder || !fromFolder.contains(u'/') || !toFolder.contains(u'/'))
                    continue;
                if (coreRank(toFolder) >= coreRank(fromFolder))
                    wrong.append(at(from, include));
            }
        }
        wrong.sort();
        QVERIFY2(wrong.isEmpty(), qPrintable(u'\n' + wrong.join(u'\n')));
    }

    void noIncludeLoops()
    {
        const QStringList loops = includeLoops(m_tree);
        QVERIFY2(loops.isEmpty(), qPrintable(u'\n' + loops.join(u'\n')));
    }

    void rulesReachNoClientOrStore()
    {
        const QSet<QString> rules = rulesFiles(m_tree);
        QVERIFY2(rules.contains(QStringLiteral("core/message/MessageRules.h")), "the rules singletons are not found");
        QStringList wrong;
        for (const QString& file : rules) {
            for (const Include& include : m_tree.includes.value(file)) {
                if (rulesNever.contains(include.target))
                    wrong.append(at(file, include));
            }
        }
        wrong.sort();
        QVERIFY2(wrong.isEmpty(), qPrintable(u'\n' + wrong.join(u'\n')));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
