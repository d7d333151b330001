/*
 * Copies text through Clipboard and reads it back from Qt's own clipboard, to check that a
 * concealed copy carries an extra format marking it as secret and that a plain copy made
 * afterwards does not.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "window/Clipboard.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void concealedCopiesCarryTheSecretHint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a key") << QStringLiteral("sk-‘quoted’ key…");
        QTest::newRow("empty") << QString();
    }

    void concealedCopiesCarryTheSecretHint()
    {
        QFETCH(QString, text);
        Clipboard::copy(QStringLiteral("before"));
        // Taken after an ordinary copy, so the rise below belongs to the concealed copy alone, and
        // an empty text has to raise the count as well.
        const int before = Clipboard::changeCount();
        const int answered = Clipboard::copyConcealed(text);
        QVERIFY(answered > before);
        QCOMPARE(answered, Clipboard::changeCount());

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        QCOMPARE(data->data(QString::fromLatin1(Clipboard::concealedType)), QByteArray("secret"));
    }

    void plainCopiesCarryNoHint()
    {
        // Copied first so that a hint left behind by an earlier concealed copy would show.
        Clipboard::copyConcealed(QStringLiteral("secret"));
        Clipboard::copy(QStringLiteral("plain"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QStringLiteral("plain"));
        QVERIFY(!data->hasFormat(QString::fromLatin1(Clipboard::concealedType)));
    }
};

OSTREL_TEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
