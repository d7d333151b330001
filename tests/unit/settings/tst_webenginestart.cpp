/*
 * Checks the decision whether the web engine can start, and the words that explain a refusal.
 * Facts about the process go into decide, which returns a Verdict; sentence turns that into the
 * text for the user, and standardError into a line that adds advice. The facts are filled in by
 * hand, so the root rows run under an ordinary user.
 */
#include <QTest>

#include "settings/WebEngineStart.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestWebEngineStart : public QObject {
    Q_OBJECT

private slots:
    void whetherTheEngineStarts_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("sandboxVariable");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("helperFound");
        QTest::addColumn<WebEngineStart::Verdict>("verdict");
        QTest::addColumn<QString>("sentence");

        using V = WebEngineStart::Verdict;
        // The sentences are compared whole, including the curly apostrophes; a straight one in
        // either place fails the row.
        const QString asRoot = QStringLiteral("The Workspace can’t be shown while Ostrel runs as the root user.");
        const QString noHelper
            = QStringLiteral("The Workspace can’t be shown because the web engine’s helper program is missing.");
        const QStringList none;
        QTest::newRow("user, sandbox on") << false << false << none << true << V::starts << QString();
        QTest::newRow("user, sandbox off") << false << true << none << true << V::starts << QString();
        // With the helper present, this is the one refused combination of user and sandbox: root
        // is let through as soon as the sandbox is off.
        QTest::newRow("root, sandbox on") << true << false << none << true << V::asRoot << asRoot;
        QTest::newRow("root, sandbox off") << true << true << none << true << V::starts << QString();
        QTest::newRow("user, sandbox on, no helper") << false << false << none << false << V::noHelper << noHelper;
        QTest::newRow("user, sandbox off, no helper") << false << true << none << false << V::noHelper << noHelper;
        // Whatever else is wrong, the engine would end over its helper first.
        QTest::newRow("root, sandbox on, no helper") << true << false << none << false << V::noHelper << noHelper;
        QTest::newRow("root, sandbox off, no helper") << true << true << none << false << V::noHelper << noHelper;
        // The switch counts as much as the variable, and is found although it is not the first in
        // the list.
        QTest::newRow("root, sandbox off by switch")
            << true << false << QStringList{QStringLiteral("--disable-gpu"), QStringLiteral("--no-sandbox")} << true
            << V::starts << QString();
        // The switch has to match as a whole. --no-sandboxes merely begins like the real one, so
        // the sandbox counts as on and root is refused.
        QTest::newRow("root, other switches")
            << true << false << QStringList{QStringLiteral("--no-sandboxes"), QStringLiteral("--disable-gpu")} << true
            << V::asRoot << asRoot;
    }

    void whetherTheEngineStarts()
    {
        QFETCH(bool, root);
        QFETCH(bool, sandboxVariable);
        QFETCH(QStringList, switches);
        QFETCH(bool, helperFound);
        WebEngineStart::Facts facts;
        facts.root = root;
        facts.sandboxVariable = sandboxVariable;
        facts.engineSwitches = switches;
        facts.helperFound = helperFound;
        facts.helperSearched = {QStringLiteral("/usr/lib/qt6/libexec/QtWebEngineProcess")};
        const WebEngineStart::Verdict verdict = WebEngineStart::decide(facts);
        // QTEST compares with the named column directly, so these two need no QFETCH. The sentence
        // is fetched further down only because the branch depends on it.
        QTEST(verdict, "verdict");
        QTEST(WebEngineStart::sentence(verdict), "sentence");
        // Standard error hears the same sentence, once, and only of a refusal.
        const QString said = QString::fromUtf8(WebEngineStart::standardError(verdict, facts));
        QFETCH(QString, sentence);
        if (sentence.isEmpty()) {
            QVERIFY(said.isEmpty());
        } else {
            // The space after the sentence shows that more text follows it, and the single newline
            // at the very end keeps the whole message on one line of a log.
            QVERIFY2(said.startsWith(sentence + u' ') && said.endsWith(u'\n') && said.count(u'\n') == 1,
                     qPrintable(said));
        }
    }

    // What a person reading standard error needs to set it right.
    void standardErrorSaysWhatToDo()
    {
        WebEngineStart::Facts facts;
        facts.helperFound = false;
        // Two paths show that every place searched is named, joined by a comma and a space in the
        // order given.
        facts.helperSearched = {QStringLiteral("/opt/a/QtWebEngineProcess"), QStringLiteral("/opt/b/QtWebEngineProcess")};
        const QByteArray noHelper = WebEngineStart::standardError(WebEngineStart::Verdict::noHelper, facts);
        QVERIFY2(noHelper.contains("/opt/a/QtWebEngineProcess, /opt/b/QtWebEngineProcess")
                     && noHelper.contains("QTWEBENGINEPROCESS_PATH"),
                 noHelper.constData());
        // The facts still say that the helper is missing, yet the text is the one for root: the
        // verdict passed in selects the message, not the facts.
        const QByteArray asRoot = WebEngineStart::standardError(WebEngineStart::Verdict::asRoot, facts);
        QVERIFY2(asRoot.contains("QTWEBENGINE_DISABLE_SANDBOX=1"), asRoot.constData());
    }
};

OSTREL_TEST_APPLESS_MAIN(TestWebEngineStart)
#include "tst_webenginestart.moc"
