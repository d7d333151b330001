// The program's texts speak of this computer and this desktop: no string
// literal in src/ names a Mac, its system or its settings pages, unless it
// is on the short list below with its reason.

#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include "support/TestMain.h"

namespace {

const QRegularExpression& foreignWords()
{
    static const QRegularExpression words(QStringLiteral(
        "\\bMacs?\\b|\\bMac’s\\b|macOS|\\bFinder\\b|Login Items|System Settings|Touch ID|Photo Library"));
    return words;
}

// Literals that may name a Mac, each with why.
const QStringList& allowed()
{
    static const QStringList list{
        // (add "literal" with a comment saying which device really is a Mac,
        // or which server identifier it is)
    };
    return list;
}

// Literals that one file may hold, each with why.
const QHash<QString, QStringList>& allowedIn()
{
    static const QHash<QString, QStringList> files{
        // The platform a paired device reports to the server, to choose its symbol.
        {QStringLiteral("core/settingspages/DevicesPageModel.cpp"), {QStringLiteral("Mac")}},
    };
    return files;
}

// Every double-quoted literal of a C++ or QML source that names one of the
// words; lines that are only comments are skipped.
QStringList offendingLiterals(const QString& source)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    QStringList found;
    for (const QString& line : source.split(u'\n')) {
        const QString code = line.trimmed();
        if (code.startsWith(u"//") || code.startsWith(u"/*") || code.startsWith(u'*'))
            continue;
        for (auto it = literal.globalMatch(line); it.hasNext();) {
            const QString text = it.next().captured(1);
            if (foreignWords().match(text).hasMatch() && !allowed().contains(text))
                found.append(text);
        }
    }
    return found;
}

} // namespace

class TestDesktopWords : public QObject {
    Q_OBJECT

private slots:
    void scanner_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a title") << "return QStringLiteral(\"Run Ostrel on This Mac\");" << QStringList{"Run Ostrel on This Mac"};
        QTest::newRow("a QML text") << "text: \"Reveal in Finder\"" << QStringList{"Reveal in Finder"};
        QTest::newRow("a word split off") << "QStringLiteral(\"This \") + QStringLiteral(\"Mac\")" << QStringList{"Mac"};
        QTest::newRow("the system and its pages")
            << "f(\"macOS needs it\", \"System Settings → Login Items\", \"Touch ID\", \"Photo Library\")"
            << QStringList{"macOS needs it", "System Settings → Login Items", "Touch ID", "Photo Library"};
        QTest::newRow("an escaped quote inside") << "x = \"a \\\"quoted\\\" Mac\";" << QStringList{"a \\\"quoted\\\" Mac"};
        QTest::newRow("comments") << "// the \"Mac\" it runs on\n  * \"Finder\"" << QStringList{};
        QTest::newRow("other words") << "r.required(\"mac\"); QTextBoundaryFinder f; s = \"Machine, iPhone\";" << QStringList{};
    }
    void scanner()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(offendingLiterals(source), found);
    }

    void programTextsNameThisComputer()
    {
        QStringList offending;
        int files = 0;
        QDirIterator it(QStringLiteral(OSTREL_PROGRAM_SOURCE_DIR),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            ++files;
            const QString name = QDir(QStringLiteral(OSTREL_PROGRAM_SOURCE_DIR)).relativeFilePath(file.fileName());
            for (const QString& text : offendingLiterals(QString::fromUtf8(file.readAll()))) {
                if (!allowedIn().value(name).contains(text))
                    offending.append(file.fileName() + QStringLiteral(": \"") + text + u'"');
            }
        }
        QVERIFY2(files > 100, "the program's sources were not found");
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDesktopWords)
#include "tst_desktopwords.moc"
