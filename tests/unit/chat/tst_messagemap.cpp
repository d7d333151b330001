// The message map: its marks, its geometry, and the preview cache.

#include <QSignalSpy>
#include <QTest>

#include "chat/MessageMapRules.h"
#include "chat/MessageMapState.h"
#include "chat/PreviewCache.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::messagemap;

namespace {

// Builds a message with a fixed send time, so a mark's sentAt can be compared with one literal.
// The files count adds that many attachments, with ids f0, f1 and so on; together with a text that
// previews to nothing it leads to the "2 files" kind of mark text.
Message message(const QString& id, MessageRole role, const QString& text, int files = 0)
{
    Message m;
    m.id = id;
    m.role = role;
    m.text = text;
    m.createdAt = QStringLiteral("2026-01-02T10:00:00Z");
    for (int i = 0; i < files; ++i)
        m.attachments.append(FileAttachment{QStringLiteral("f%1").arg(i), QStringLiteral("f"), {}, 1, {}});
    return m;
}

} // namespace

class TestMessageMap : public QObject {
    Q_OBJECT

private slots:
    void marks()
    {
        // Only the four user messages give marks. a0 stands before the first of them and belongs
        // to none, a1 is the reply of u1 while a2 comes too late, and the peer and session
        // messages give neither a mark nor a reply. u2 has a text, but its preview is empty once
        // the markup is gone, so the file count stands in for it.
        const QList<Message> thread{
            message("a0", MessageRole::agent, "before any mark"),
            message("u1", MessageRole::user, "**ok**"),
            message("a1", MessageRole::agent, "first reply"),
            message("a2", MessageRole::agent, "second reply"),
            message("p1", MessageRole::peer, "from a peer"),
            message("u2", MessageRole::user, "**", 2),
            message("s1", MessageRole::session, "new session"),
            message("u3", MessageRole::user, "", 1),
            message("u4", MessageRole::user, ""),
        };
        PreviewCache previews;
        const QList<MapMark> got = userMessageMarks(thread, previews);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[0].id, QStringLiteral("u1"));
        QCOMPARE(got[0].text, QStringLiteral("ok"));
        QCOMPARE(got[0].reply, QStringLiteral("first reply"));
        QCOMPARE(got[1].text, QStringLiteral("2 files"));
        // After u2 come a session message and the next user message, so no agent message answers
        // it and its reply stays empty.
        QCOMPARE(got[1].reply, QString());
        QCOMPARE(got[2].text, QStringLiteral("1 file"));
        // With neither text nor files the count is still written out, so a mark's text is not
        // empty here.
        QCOMPARE(got[3].text, QStringLiteral("0 files"));
        QCOMPARE(got[0].sentAt, QStringLiteral("2026-01-02T10:00:00Z"));
    }

    // A long chat's marks are read one at a time: updating makes no previews
    // beyond the newest mark's, and a change that leaves every mark reading
    // the same is no change.
    void stateMakesPreviewsAsRead()
    {
        // The thread alternates, so user message i stands at index 2i and its reply at 2i + 1. The
        // edits further down rely on this: 14 and 15 are the seventh pair, lazy-u7 and lazy-a7.
        QList<Message> thread;
        for (int i = 0; i < 400; ++i) {
            thread.append(message(QStringLiteral("lazy-u%1").arg(i), MessageRole::user, QStringLiteral("**ask** %1").arg(i)));
            thread.append(message(QStringLiteral("lazy-a%1").arg(i), MessageRole::agent, QStringLiteral("reply %1").arg(i)));
        }
        PreviewCache previews;
        MessageMapState state(previews);
        QSignalSpy changed(&state, &MessageMapState::marksChanged);
        state.update(thread, true, {});
        // The two allowed previews are the text and the reply of the newest mark. This has to be
        // checked before any mark is read, since reading marks fills the same cache.
        QVERIFY(previews.count() <= 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.count(), 400);
        QCOMPARE(state.mark(7).text, QStringLiteral("ask 7"));
        QCOMPARE(state.mark(7).reply, QStringLiteral("reply 7"));
        // Index 400 is one past the last mark and gives an empty mark, so callers need no bounds
        // check of their own for it.
        QCOMPARE(state.mark(400).id, QString());
        // Marks read through the state must equal the list made in one go from the same thread.
        QCOMPARE(state.marks(), userMessageMarks(thread, previews));
        QVERIFY(!state.waitsForReply());

        // A second reply and a user text that previews the same change no mark.
        thread.append(message("lazy-a-more", MessageRole::agent, "more"));
        // Without its asterisks the text still previews as "ask 7". The state compares what marks
        // read as, not the raw text, so no signal follows.
        thread[14].text = QStringLiteral("ask 7");
        state.update(thread, true, {});
        QCOMPARE(changed.count(), 1);
        // The reply a mark shows changes it.
        thread[15].text = QStringLiteral("*other*");
        state.update(thread, true, {});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(state.mark(7).reply, QStringLiteral("other"));
        // An empty first reply gives way to the next one.
        thread[15].text.clear();
        // Index 16 lies between lazy-a7 and lazy-u8, so the inserted message still counts as a
        // reply to mark 7.
        thread.insert(16, message("lazy-a7b", MessageRole::agent, "second"));
        state.update(thread, true, {});
        QCOMPARE(changed.count(), 3);
        QCOMPARE(state.mark(7).reply, QStringLiteral("second"));

        thread.append(message("lazy-last", MessageRole::user, "last"));
        state.update(thread, true, {});
        // The thread now ends in a user message with no agent message after it, which is what
        // waiting for a reply means here.
        QVERIFY(state.waitsForReply());
        QCOMPARE(state.currentMark(), QStringLiteral("lazy-last"));
        QCOMPARE(state.currentText(), QStringLiteral("last"));
    }

    // The current mark is found by its id again whenever the marks change:
    // an earlier page moves it down the list.
    void currentMarkAcrossPages()
    {
        // Makes the pairs from up to, but not including, to. The numbers stay in the ids, so
        // putting page(0, 10) in front of page(10, 20) looks like older history arriving with the
        // known messages unchanged.
        const auto page = [](int from, int to) {
            QList<Message> messages;
            for (int i = from; i < to; ++i) {
                messages.append(message(QStringLiteral("page-u%1").arg(i), MessageRole::user, QStringLiteral("ask %1").arg(i)));
                messages.append(message(QStringLiteral("page-a%1").arg(i), MessageRole::agent, QStringLiteral("reply %1").arg(i)));
            }
            return messages;
        };
        MessageMapState state;
        QList<Message> thread = page(10, 20);
        state.update(thread, true, {});
        QCOMPARE(state.currentMark(), QStringLiteral("page-u19"));
        // The page holds asks 10 to 19, so the newest one, which is current when the second
        // argument is true, has index 9.
        QCOMPARE(state.markIndex(state.currentMark()), 9);

        // Reading an older message while an earlier page comes in.
        state.updateCurrent(thread, false, {QStringLiteral("page-a12"), QStringLiteral("page-u13")});
        // The ids passed in are a reply and the user message after it. The current mark is the one
        // the reply belongs to, page-u12, and not page-u13, although that is itself a mark.
        QCOMPARE(state.currentMark(), QStringLiteral("page-u12"));
        QCOMPARE(state.markIndex(state.currentMark()), 2);
        thread = page(0, 10) + thread;
        state.update(thread, false, {QStringLiteral("page-a12"), QStringLiteral("page-u13")});
        QCOMPARE(state.currentMark(), QStringLiteral("page-u12"));
        // Ten older marks came in front, so the same id moved from index 2 to 12. An index kept
        // from before the update would now point at page-u2.
        QCOMPARE(state.markIndex(state.currentMark()), 12);
        QCOMPARE(state.markIndex(QStringLiteral("page-u3")), 3);
        // Only ids of marks are found; an agent message has none, even when its reply is shown in
        // one.
        QCOMPARE(state.markIndex(QStringLiteral("page-a3")), -1);
        QCOMPARE(state.currentText(), QStringLiteral("ask 12"));
        // step() returns an index and leaves the current mark where it is: the second call still
        // counts from page-u12 and gives page-u13.
        QCOMPARE(state.mark(state.step(-1)).id, QStringLiteral("page-u11"));
        QCOMPARE(state.mark(state.step(1)).id, QStringLiteral("page-u13"));

        // The marks go: no current mark is left.
        state.update({}, true, {});
        QCOMPARE(state.currentMark(), QString());
        QCOMPARE(state.markIndex(QStringLiteral("page-u12")), -1);
        QCOMPARE(state.currentText(), QString());
        // With no marks there is nothing to step from, and -1 is the answer for "no mark".
        QCOMPARE(state.step(-1), -1);
    }

    void geometry_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("index");
        // The first two rows sit on either side of a border: with marks 7 apart, 6.9 is still mark
        // 0 and 7.0 is already mark 1. Positions outside the column go to the nearest end, so 200
        // gives 9 and -5 gives 0.
        QTest::newRow("ten marks, first") << 100.0 << 10 << 6.9 << 7.0 << 0;
        QTest::newRow("ten marks, second") << 100.0 << 10 << 7.0 << 7.0 << 1;
        QTest::newRow("below the column") << 100.0 << 10 << 200.0 << 7.0 << 9;
        QTest::newRow("above the column") << 100.0 << 10 << -5.0 << 7.0 << 0;
        // Two marks would have room to stand wider, but the spacing stops at the pitch of 10, and
        // 15 / 10 falls on mark 1.
        QTest::newRow("two marks keep the pitch") << 100.0 << 2 << 15.0 << 10.0 << 1;
        // Zero height gives zero spacing, which cannot be divided by, so no mark is hit.
        QTest::newRow("no height") << 0.0 << 3 << 1.0 << 0.0 << -1;
    }
    void geometry()
    {
        QFETCH(double, height);
        QFETCH(int, count);
        QFETCH(double, y);
        QFETCH(double, spacing);
        QFETCH(int, index);
        // The computed spacing is passed on to indexAt(), so a row checks the two functions
        // together. The namespace has to be spelled out, because the fetched variable named
        // spacing hides the function.
        const double got = messagemap::spacing(height, count, 10);
        QCOMPARE(got, spacing);
        QCOMPARE(indexAt(y, got, count), index);
    }

    void looks()
    {
        // The extra parentheses keep the commas inside the braces from being read as separate
        // arguments of the QCOMPARE macro.
        QCOMPARE(markLook(true, true, false), (MapMarkLook{MapMarkLook::ink, 16, 2, 1}));
        QCOMPARE(markLook(true, false, true), (MapMarkLook{MapMarkLook::muted, 13, 2, 1}));
        QCOMPARE(markLook(true, false, false), (MapMarkLook{MapMarkLook::faint, 8, 2, 1}));
        QCOMPARE(markLook(false, false, true), (MapMarkLook{MapMarkLook::muted, 3, 3, 1}));
        QCOMPARE(markLook(false, false, false), (MapMarkLook{MapMarkLook::faint, 3, 3, 0.6}));
    }

    // Marks stand where a row's centred anchors put them.
    void markTops_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("top");
        // A centre is half the size, or half of the size plus one when its whole part is odd; the
        // top is the centre of the spacing minus that of the mark. 10 and 3 give 5 - 2 = 3, and
        // 1.5 and 3 give 1.25 - 2 = -0.75. Plain halving would give 3.5 for the first.
        QTest::newRow("at the pitch, collapsed") << 10.0 << 3.0 << 3.0;
        QTest::newRow("at the pitch, expanded") << 10.0 << 2.0 << 4.0;
        QTest::newRow("odd spacing") << 7.0 << 3.0 << 2.0;
        QTest::newRow("fractional, odd whole part") << 1.5 << 3.0 << -0.75;
        QTest::newRow("fractional, even whole part") << 2.8 << 2.0 << 0.4;
        QTest::newRow("a tenth of a pixel apart") << 0.1 << 3.0 << -1.95;
    }
    void markTops()
    {
        QFETCH(double, spacing);
        QFETCH(double, height);
        QFETCH(double, top);
        QCOMPARE(markTop(spacing, height), top);
    }

    void adjusting()
    {
        QCOMPARE(adjusted(-1, 5, -1), 3); // no current mark: from the last
        // Stepping does not wrap: from the last of five, one further is 5, which is out of range
        // and gives -1, just as one back from 0 does below.
        QCOMPARE(adjusted(-1, 5, 1), -1);
        QCOMPARE(adjusted(0, 5, -1), -1);
        QCOMPARE(adjusted(2, 5, 1), 3);
    }

    void cache()
    {
        PreviewCache cache(3);
        Message m = message("x", MessageRole::agent, "**one**");
        QCOMPARE(cache.preview(m), QStringLiteral("one"));
        m.text = QStringLiteral("**two**");
        QCOMPARE(cache.preview(m), QStringLiteral("two")); // a changed text is made again
        // The entry is kept under the message id, so the new text replaced the old preview and did
        // not add a second one.
        QCOMPARE(cache.count(), 1);
        for (int i = 0; i < 3; ++i)
            cache.preview(message(QStringLiteral("id%1").arg(i), MessageRole::agent, "t"));
        QCOMPARE(cache.count(), 4); // one over the limit is allowed
        cache.preview(message("fifth", MessageRole::agent, "t"));
        QCOMPARE(cache.count(), 1); // storing past the limit empties it first
    }
};

OSTREL_TEST_GUILESS_MAIN(TestMessageMap)
#include "tst_messagemap.moc"
