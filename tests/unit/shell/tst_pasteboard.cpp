/*
 * Copies text through Pasteboard and reads it back from the Qt clipboard, to check that a
 * concealed copy carries an extra format marking it as secret and that a plain copy does not.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include "shell/Pasteboard.h"
#include "support/TestMain.h"

using namespace ostrel;

class TestPasteboard : public QObject {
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
        Pasteboard::copy(QStringLiteral("before"));
        // Taken after a first copy, so the concealed copy has to raise a count already in use.
        const int before = Pasteboard::changeCount();
        const int answered = Pasteboard::copyConcealed(text);
        // Asks for a rise but not for its size.
        QVERIFY(answered > before);
        QCOMPARE(answered, Pasteboard::changeCount());

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        // The hint accompanies an empty text too.
        QCOMPARE(data->data(QString::fromLatin1(Pasteboard::concealedType)), QByteArray("secret"));
    }

    void plainCopiesCarryNoHint()
    {
        // Comes first so that a hint left over from it would show up after the plain copy.
        Pasteboard::copyConcealed(QStringLiteral("secret"));
        Pasteboard::copy(QStringLiteral("plain"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QStringLiteral("plain"));
        QVERIFY(!data->hasFormat(QString::fromLatin1(Pasteboard::concealedType)));
    }
};

OSTREL_TEST_MAIN(TestPasteboard)
#include "tst_pasteboard.moc"
