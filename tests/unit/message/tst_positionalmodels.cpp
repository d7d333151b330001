// The positional list models under Qt's model checker: every change of a
// table of texts and messages keeps the model's signals and rows consistent,
// and the model ends with the rows a fresh model has for the new value.

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "message/MarkdownDocument.h"
#include "message/ReplyPieceModel.h"
#include "support/StoreKit.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// The id and position vary between rows while the code, language and title stay fixed, so two
// parts with the same id and position are equal in content.
QJsonObject codePart(const QString& id, int at)
{
    return QJsonObject{{"type", "code"}, {"id", id}, {"at", at}, {"code", "make"}, {"language", "sh"}, {"title", "Build"}};
}

// Goes through Message::fromJson instead of filling a Message by hand, so the parts take the same
// form as parsed ones. Every call uses the same ids and number, which makes two results differ
// only in text and parts, as with one message that changes.
Message replyWith(const QString& text, const QJsonArray& parts)
{
    QJsonObject json = test::messageJson(QStringLiteral("m1"), QStringLiteral("a1"), 1, text);
    // Insert replaces a "parts" value that is already there, so an empty array gives a message
    // with no parts.
    json.insert(QStringLiteral("parts"), parts);
    return Message::fromJson(json).value();
}

} // namespace

// Qt Test runs each private slot once per row of the slot with the same name plus "_data", so the
// two names of a pair must stay in step.
class TestPositionalModels : public QObject {
    Q_OBJECT

private slots:
    void markdownChanges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The rows changed in place and what they send: "text" for the
        // text role alone, which the drawn text follows in C++.
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("from nothing") << "" << "# Plan\n\nFirst." << QStringList();
        QTest::newRow("the last block grows") << "# Plan\n\nFir" << "# Plan\n\nFirst." << QStringList{"1 text"};
        QTest::newRow("a heading grows") << "# Pl" << "# Plan" << QStringList{"0 text"};
        QTest::newRow("a quote grows") << "> qu" << "> quoted" << QStringList{"0 text"};
        // A new level changes more than the text, so the row has to be announced with no role
        // list, unlike the growing heading above.
        QTest::newRow("a heading's level changes") << "# Plan" << "## Plan" << QStringList{"0 all"};
        QTest::newRow("a code block grows") << "```sh\nma" << "```sh\nmake" << QStringList{"0 all"};
        QTest::newRow("a list grows") << "- on" << "- one" << QStringList{"0 all"};
        QTest::newRow("a block is added") << "First." << "First.\n\n```sh\nmake\n```" << QStringList();
        // No in-place change is expected here: a block that turns into another kind must not be
        // reported through dataChanged, though its row number stays the same.
        QTest::newRow("a paragraph becomes a heading") << "Plan\n\nNext." << "# Plan\n\nNext." << QStringList();
        // Row 1 goes from the list to "Three.", yet no dataChanged may come. Comparing blocks
        // purely by row number would report one and fail.
        QTest::newRow("a block in the middle goes") << "One.\n\n- two\n\nThree." << "One.\n\nThree." << QStringList();
        QTest::newRow("a paragraph changes") << "One.\n\nTwo." << "One.\n\nTwo, three." << QStringList{"1 text"};
        QTest::newRow("blocks go at the end") << "One.\n\nTwo.\n\nThree." << "One." << QStringList();
        QTest::newRow("to nothing") << "One.\n\nTwo." << "" << QStringList();
        QTest::newRow("the same text") << "One." << "One." << QStringList();
    }
    void markdownChanges()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, changes);
        MarkdownDocument document;
        // Attached while the document is still empty, so the first setText is checked as well as
        // the second.
        QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
        document.setText(before);
        QStringList changed;
        // Connected after the first setText, so the list holds only what the second one sends.
        connect(&document, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                    // A failed check here leaves only the lambda, but Qt Test still records the
                    // failure. One signal may cover one row only.
                    QCOMPARE(first, last);
                    // In Qt an empty role list means that any role may have changed.
                    QVERIFY(roles.isEmpty() || roles == QList<int>{MarkdownDocument::TextRole});
                    // For "# Pl" to "# Plan" this appends "0 text"; for "- on" to "- one" it
                    // appends "0 all".
                    changed.append(QStringLiteral("%1 %2").arg(first.row()).arg(roles.isEmpty() ? "all" : "text"));
                    // Reads during the signal, so the model must already hold the new text when it
                    // emits.
                    QCOMPARE(document.data(first, MarkdownDocument::TextRole).toString(), document.blocks().at(first.row()).text);
                });
        document.setText(after);
        MarkdownDocument fresh;
        fresh.setText(after);
        QCOMPARE(document.rowCount(), fresh.rowCount());
        QCOMPARE(document.blocks(), fresh.blocks());
        // Order and count matter too: announcing the same row twice fails.
        QCOMPARE(changed, changes);
    }

    // There is no column for signals: these rows fix the final pieces and leave the way there to
    // the model tester.
    void replyChanges_data()
    {
        QTest::addColumn<QString>("beforeText");
        QTest::addColumn<QJsonArray>("beforeParts");
        QTest::addColumn<QString>("afterText");
        QTest::addColumn<QJsonArray>("afterParts");
        QTest::newRow("text grows") << "Build" << QJsonArray() << "Build it now" << QJsonArray();
        // "Build" has five characters, so position 5 falls inside the text, just before " it now".
        QTest::newRow("a part arrives in the middle") << "Build it now" << QJsonArray()
                                                      << "Build it now" << QJsonArray{codePart("k1", 5)};
        QTest::newRow("a part goes") << "Build it now" << QJsonArray{codePart("k1", 5)} << "Build it now"
                                     << QJsonArray();
        // Here k1 moves from 5 to 0 while the text shrinks, and k2 sits at 5, the very end of
        // "Build".
        QTest::newRow("a second part, text shrinks") << "Build it now" << QJsonArray{codePart("k1", 5)} << "Build"
                                                     << QJsonArray{codePart("k1", 0), codePart("k2", 5)};
        QTest::newRow("to nothing") << "Build" << QJsonArray{codePart("k1", 0)} << "" << QJsonArray();
    }
    void replyChanges()
    {
        QFETCH(QString, beforeText);
        QFETCH(QJsonArray, beforeParts);
        QFETCH(QString, afterText);
        QFETCH(QJsonArray, afterParts);
        ReplyPieceModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessage(replyWith(beforeText, beforeParts));
        model.setMessage(replyWith(afterText, afterParts));
        // Never held the earlier message, so a piece left over from it in the other model shows up
        // as a difference.
        ReplyPieceModel fresh;
        fresh.setMessage(replyWith(afterText, afterParts));
        QCOMPARE(model.rowCount(), fresh.rowCount());
        QCOMPARE(model.pieces(), fresh.pieces());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestPositionalModels)
#include "tst_positionalmodels.moc"
