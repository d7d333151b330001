// Bullet editing of the message box: which one-character changes become
// bullet edits, the answer's text and caret in characters, and the smallest
// replacement that puts it into the text field.

#include <QTest>

#include "composer/BulletEdit.h"
#include "support/TestMain.h"

using namespace ostrel;


// Carets in bullet edits count user-perceived characters, while the text field counts UTF-16
// units. The tables therefore contain emoji, where the two counts part: edits() stays in
// characters, replacement() goes from characters to UTF-16, and caretInCharacters() goes the other
// way.
class TestBulletEdit : public QObject {
    Q_OBJECT

private slots:
    // Where Tab indents (a bullet line) and where it moves on.
    void tabOnBulletLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("indents");
        QTest::newRow("bullet line") << "• milk" << 6 << true;
        // The caret may stand before the bullet; being on its line is enough.
        QTest::newRow("indented bullet, caret at start") << "  • milk" << 0 << true;
        QTest::newRow("plain line") << "milk" << 4 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("dash not yet a bullet") << "- milk" << 6 << false;
        // The caret is at the end of the second line: 5 characters, a line break and 6 more make
        // 12. At 3, in the next row, it is still in the plain first line.
        QTest::newRow("second line is the bullet") << "list:\n• milk" << 12 << true;
        QTest::newRow("first line is plain") << "list:\n• milk" << 3 << false;
        // A caret that fits no place in the text gives false, even though the one line there is a
        // bullet line.
        QTest::newRow("caret beyond the text") << "• milk" << 40 << false;
    }
    void tabOnBulletLines()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, indents);
        QCOMPARE(onBulletLine(text, caret), indents);
    }

    void edits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Where the caret stands after the change, not before it.
        QTest::addColumn<int>("caret"); // -1: unknown
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<int>("answerCaret");
        // Rows with none expect the change to be left as typed; their caret of 0 is a filler that
        // is not compared.
        const std::optional<QString> none;
        auto is = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };

        // Markers.
        QTest::newRow("dash and space") << "-" << "- " << 2 << is("• ") << 2;
        QTest::newRow("star after indentation") << "  *" << "  * " << 4 << is("  • ") << 4;
        QTest::newRow("text after the caret stays") << "-word" << "- word" << 2 << is("• word") << 2;
        QTest::newRow("marker on a later line") << "hi\n-" << "hi\n- " << 5 << is("hi\n• ") << 5;
        QTest::newRow("caret unknown") << "-" << "- " << -1 << is("• ") << 2;
        QTest::newRow("tab indent") << "\t-" << "\t- " << 3 << is("\t• ") << 3;
        QTest::newRow("dash not first") << "a -" << "a - " << 4 << none << 0;
        QTest::newRow("second dash") << "--" << "-- " << 3 << none << 0;
        // The same characters are involved, but the space came before the dash, so no marker was
        // completed.
        QTest::newRow("space before the dash") << "-" << " -" << 1 << none << 0;
        // Two characters arrived in one change; a marker is turned into a bullet when its space is
        // typed singly.
        QTest::newRow("dash and space pasted at once") << "" << "- " << 2 << none << 0;
        QTest::newRow("one character replaced") << "-a" << "-b" << 2 << none << 0;
        QTest::newRow("other character after a dash") << "-" << "-x" << 2 << none << 0;

        // Continuing and ending a list.
        QTest::newRow("return at the end of a bullet")
            << "• apple" << "• apple\n" << 8 << is("• apple\n• ") << 10;
        // The new line repeats the indentation: the caret stood at 9 after the line break, and
        // tab, bullet and space move it to 12.
        QTest::newRow("return keeps a tab") << "\t• apple" << "\t• apple\n" << 9 << is("\t• apple\n\t• ") << 12;
        QTest::newRow("return splits the line") << "• applepie" << "• apple\npie" << 8 << is("• apple\n• pie") << 10;
        // Nothing stands between the bullet and the caret, but the text behind it makes this a
        // split, not the end of the list.
        QTest::newRow("return right after the bullet with text following")
            << "• text" << "• \ntext" << 3 << is("• \n• text") << 5;
        // Return on an empty bullet takes away the bullet and the line break just typed, so the
        // caret goes from 7 back to 4, the start of the now empty line.
        QTest::newRow("empty bullet ends the list") << "• a\n• " << "• a\n• \n" << 7 << is("• a\n") << 4;
        // Spaces alone do not count as text. The indented bullet goes together with its line
        // break, and the two spaces after it remain with the caret in front of them.
        QTest::newRow("indented empty bullet with spaces after") << "  •   " << "  • \n  " << 5 << is("  ") << 0;
        QTest::newRow("return on a dash line") << "- a" << "- a\n" << 4 << none << 0;
        QTest::newRow("return on a numbered line") << "1. a" << "1. a\n" << 5 << none << 0;
        QTest::newRow("return on plain text") << "apple" << "apple\n" << 6 << none << 0;
        // The new line break could be any of the three, as the texts look alike. Taking the first
        // puts it at the end of "• a", which continues the list there and leaves the other two
        // below.
        QTest::newRow("unknown caret takes the first of a run of line breaks")
            << "• a\n\n" << "• a\n\n\n" << -1 << is("• a\n• \n\n") << 6;

        // Deletions.
        QTest::newRow("backspace after the bullet") << "• x" << "•x" << 1 << is("x") << 0;
        QTest::newRow("backspace after an indented bullet") << "  • x" << "  •x" << 3 << is("  x") << 2;
        QTest::newRow("deletion with the caret unknown") << "a\n• x" << "a\n•x" << -1 << is("a\nx") << 2;
        // With the bullet itself gone there is nothing left to clean up, so the remaining space is
        // not touched.
        QTest::newRow("deleting the bullet itself") << "• x" << " x" << 0 << none << 0;
        QTest::newRow("space after a bullet that is not first") << "a• x" << "a•x" << 2 << none << 0;
        QTest::newRow("two characters deleted") << "• x" << "x" << 0 << none << 0;

        // Text with emoji counts user-perceived characters.
        QTest::newRow("emoji line continues")
            << "• 👍🏽 fam" << "• 👍🏽 fam\n" << 8 << is("• 👍🏽 fam\n• ") << 10;
        QTest::newRow("marker after an emoji line") << "👍🏽\n-" << "👍🏽\n- " << 4 << is("👍🏽\n• ") << 4;
        QTest::newRow("emoji after the marker") << "-👍" << "- 👍" << 2 << is("• 👍") << 2;
        QTest::newRow("emoji typed after a dash") << "-" << "-👍" << 2 << none << 0;
    }

    void edits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, caret);
        QFETCH(std::optional<QString>, text);
        QFETCH(int, answerCaret);

        // For an unknown caret the position passed is 0 and the last argument tells bulletEdit()
        // not to rely on it.
        const std::optional<BulletEdit> edit = bulletEdit(before, after, caret < 0 ? 0 : caret, caret < 0);
        // Compared before the early return, so an edit that is missing or not wanted fails here,
        // and text has a value when it is read below.
        QCOMPARE(edit.has_value(), text.has_value());
        if (!edit)
            return;
        QCOMPARE(edit->text, *text);
        QCOMPARE(edit->caret, answerCaret);
        // The answer put back into the field is a change the rules leave alone.
        QVERIFY(!bulletEdit(after, edit->text, edit->caret, false));
    }

    void replacement_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<int>("utf16Caret");

        QTest::newRow("marker") << "- x" << "• x" << 2 << 0 << 1 << "•" << 2;
        QTest::newRow("continuation") << "• apple\n" << "• apple\n• " << 10 << 8 << 8 << "• " << 10;
        // A pure deletion: units 4 to 7, the bullet, its space and the line break, are replaced by
        // nothing.
        QTest::newRow("end of list") << "• a\n• \n" << "• a\n" << 4 << 4 << 7 << "" << 4;
        // The emoji is one character but two units, so the text ends at 7 in UTF-16 and the caret
        // at character 8 becomes unit 9.
        QTest::newRow("after emoji in UTF-16") << "👍 • a\n" << "👍 • a\n• " << 8 << 7 << 7 << "• " << 9;
        // Two insertions give the same text: "• \n" at 4 or "\n• " at 3. The row expects the
        // first, where the shared beginning is kept as long as possible.
        QTest::newRow("repeated characters keep the earliest place") << "• a\n\n" << "• a\n• \n\n" << 6 << 4 << 4
                                                                         << "• \n" << 6;
    }

    void replacement()
    {
        QFETCH(QString, current);
        QFETCH(QString, text);
        QFETCH(int, caret);
        BulletEdit edit;
        edit.text = text;
        edit.caret = caret;
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, insert);
        QFETCH(int, utf16Caret);
        const BulletReplacement r = bulletReplacement(current, edit);
        QCOMPARE(r.start, start);
        QCOMPARE(r.end, end);
        QCOMPARE(r.insert, insert);
        QCOMPARE(r.caret, utf16Caret);
        // Applies the replacement to a copy, since replace() changes the string in place, and so
        // proves that range and insertion fit together whatever the row lists.
        QCOMPARE(QString(current).replace(r.start, r.end - r.start, r.insert), text);
    }

    void caretInCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("utf16");
        QTest::addColumn<int>("characters"); // -1: none

        QTest::newRow("start") << "a👍b" << 0 << 0;
        QTest::newRow("after the emoji") << "a👍b" << 3 << 2;
        QTest::newRow("end") << "a👍b" << 4 << 3;
        // Unit 2 lies between the halves of the emoji, so only the a before it is counted. One
        // past the end, as in the next row, gives none instead of the nearest place.
        QTest::newRow("inside a pair counts what ended before") << "a👍b" << 2 << 1;
        QTest::newRow("beyond the end") << "ab" << 3 << -1;
    }

    void caretInCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, utf16);
        QFETCH(int, characters);
        // The prefix is needed because this test method has the same name and would be found
        // first.
        const std::optional<int> at = ostrel::caretInCharacters(text, utf16);
        QCOMPARE(at.value_or(-1), characters);
    }
};

OSTREL_TEST_APPLESS_MAIN(TestBulletEdit)
#include "tst_bulletedit.moc"
