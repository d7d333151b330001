// follow(): a state object that moves to another source hears only the new
// one, and nothing once it follows none.
#include <QTest>

#include "common/Following.h"
#include "support/TestMain.h"

using namespace ostrel;

namespace {

// Two signals with different arguments, so that one follow() call has more than one connection to
// make and to undo.
class FollowedSource : public QObject {
    Q_OBJECT
signals:
    void changed();
    void moved(int by);
};

class FollowingReceiver : public QObject {
    Q_OBJECT
public:
    // Follows through the list form or through the function form.
    void setSource(FollowedSource* source, bool throughFunction)
    {
        // heard() takes no argument, yet it can be listed with moved(int): Qt lets a slot take
        // fewer arguments than the signal sends.
        if (!throughFunction) {
            follow(connections, source, this, &FollowingReceiver::heard, &FollowedSource::changed,
                   &FollowedSource::moved);
            return;
        }
        // The function makes the connections itself and hands them back, so that follow() can drop
        // them at the next change of source. Passing this as context also ends the lambda's
        // connection when the receiver goes.
        follow(connections, source, [this](FollowedSource* followed) {
            return Connections{
                connect(followed, &FollowedSource::changed, this, &FollowingReceiver::heard),
                connect(followed, &FollowedSource::moved, this, [this](int) { heard(); }),
            };
        });
    }
    void heard() { ++count; }

    // Must outlive each call: it carries the connections of the current source to the next
    // follow().
    Connections connections;
    int count = 0;
};

} // namespace

class TestFollowing : public QObject {
    Q_OBJECT

private slots:
    void hearsOnlyTheSourceItFollows_data()
    {
        QTest::addColumn<bool>("throughFunction");
        QTest::newRow("signals to one slot") << false;
        QTest::newRow("connections made by a function") << true;
    }

    void hearsOnlyTheSourceItFollows()
    {
        QFETCH(bool, throughFunction);
        FollowedSource first;
        FollowedSource second;
        FollowingReceiver receiver;

        receiver.setSource(&first, throughFunction);
        emit first.changed();
        emit first.moved(1);
        // One for changed() and one for moved().
        QCOMPARE(receiver.count, 2);

        // Following the same source again does not hear it twice.
        receiver.setSource(&first, throughFunction);
        emit first.changed();
        // A doubled connection would give 4 here.
        QCOMPARE(receiver.count, 3);

        receiver.setSource(&second, throughFunction);
        emit first.changed();
        emit second.changed();
        // Two signals are sent but one is counted: the first source is no longer heard.
        QCOMPARE(receiver.count, 4);

        receiver.setSource(nullptr, throughFunction);
        emit second.moved(2);
        QCOMPARE(receiver.count, 4);
        // The silent count alone would not show that the old handles were let go as well.
        QVERIFY(receiver.connections.isEmpty());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestFollowing)
#include "tst_following.moc"
