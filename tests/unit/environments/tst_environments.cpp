// The environments' rules without a server: what a launch builds from the
// kept preferences, adding, renaming, cycling, selecting and removing, and
// what each writes back.

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "support/AwaitTask.h"
#include "support/EnvironmentsRig.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The ids are compared as text with what uuidText writes and with the values in the kept file, so
// their spelling matters: upper case, hyphens, no braces. They differ in the last digit alone.
const QString A = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A");
const QString B = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B");
const QString C = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000C");

// Text that does not parse comes back as a null id instead of an error, so a mistyped id here
// would silently name an environment that is not listed. Pass one of the constants above.
QUuid uuid(const QString& text)
{
    return QUuid::fromString(text);
}

// The order of the list is kept, and callers compare it as well: the saved order decides which
// environment is first, and so which one is the fallback selection.
QStringList names(const Environments& env)
{
    QStringList out;
    for (const SavedEnvironment& e : env.list())
        out.append(e.name);
    return out;
}

// Without a selection this gives an empty string, which equals none of the ids, so a comparison
// fails plainly instead of reading an empty optional. With one, the spelling is that of the kept
// active id, so the two can be compared directly.
QString selectedText(const Environments& env)
{
    return env.selection().id ? uuidText(*env.selection().id) : QString();
}

// The tests lean on this exact shape. Studio comes first, so it is selected when no usable active
// id is kept, and it alone is paired, so key-a is the one key that removing or pairing again can
// delete. This Computer sits at the local address.
QJsonArray threeSaved()
{
    return {savedJson(A, QStringLiteral("Studio"), QStringLiteral("https://studio.example.com:8800"),
                      pairingJson(QStringLiteral("key-a"), QStringLiteral("https://studio.example.com:8800"))),
            savedJson(B, QStringLiteral("Lab"), QStringLiteral("https://lab.example.com:8800")),
            savedJson(C, QStringLiteral("This Computer"), QStringLiteral("http://127.0.0.1:8800"))};
}

// QJsonObject::value gives Undefined for a key that is not there, and that differs from a kept
// null. Comparing with this constant therefore proves that the key is gone, not merely emptied.
const QJsonValue kAbsent(QJsonValue::Undefined);

} // namespace

// Qt Test runs the private slots by itself, and a slot named with _data supplies the rows for its
// namesake. Tests that need preferences build their own rig, so nothing carries over between them.
// Within one test, keep replaces all the kept preferences and make stands for a launch that reads
// them; a second make is the next launch over whatever the file then holds.
class TestEnvironments : public QObject {
    Q_OBJECT

private slots:
    // ---- launch -------------------------------------------------------------

    void firstLaunchKeepsAnEmptyList()
    {
        EnvironmentsRig rig;
        Environments& env = rig.make();
        QVERIFY(env.list().isEmpty());
        QVERIFY(!env.selection().id);
        // Visit 0 means that nothing has been selected yet; the first selection makes it 1.
        QCOMPARE(env.selection().visit, 0);
        QCOMPARE(env.currentStore(), env.idle());
        // The whole file is compared, not one key, so this also proves that no active id is
        // written while nothing is selected. The empty list is written out even though nothing was
        // kept.
        QCOMPARE(rig.file(), (QJsonObject{{QStringLiteral("ostrel.environments"), QJsonArray()}}));
    }

    void olderSingleAddressIsMigrated_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::newRow("only the older address") << false;
        QTest::newRow("the list wins") << true;
    }

    void olderSingleAddressIsMigrated()
    {
        QFETCH(bool, withList);
        EnvironmentsRig rig;
        QJsonObject kept{{QStringLiteral("ostrel.serverURL"), QStringLiteral("lab.example.com:8800")}};
        if (withList)
            kept.insert(QStringLiteral("ostrel.environments"), threeSaved());
        rig.keep(kept);
        Environments& env = rig.make();

        // The migrated environment has no kept name, so it takes the default one, the first label
        // of its host. When a list is kept as well, the older address adds no fourth entry.
        QCOMPARE(names(env), withList ? (QStringList{"Studio", "Lab", "This Computer"}) : QStringList{"lab"});
        // The selection made at launch counts as a visit of its own, so visits start at 1 as soon
        // as there is anything to select.
        QCOMPARE(env.selection().visit, 1);
        QCOMPARE(env.selection().id, env.list().first().id);
        // The older key goes in both rows, also when its address was not used. Otherwise it would
        // be considered again at a later launch, for instance after the list became unreadable.
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.serverURL")), kAbsent);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments")).toArray().size(), env.list().size());
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.activeEnvironment")).toString(), selectedText(env));
        if (!withList)
            QCOMPARE(env.list().first().url, QUrl(QStringLiteral("https://lab.example.com:8800")));
    }

    void activeIdIsReadInEitherCaseAndReplacedWhenUnknown_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("selected");
        QTest::newRow("lower case") << B.toLower() << B;
        // This id is well formed but not in the list, so the first environment, A, takes its
        // place.
        QTest::newRow("names no environment") << QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000FF") << A;
        // QUuid::fromString accepts braces, so a plain parse would find B here. Expecting A pins
        // down that the kept id is read more strictly than that.
        QTest::newRow("not a UUID") << QStringLiteral("{") + B + u'}' << A;
    }

    void activeIdIsReadInEitherCaseAndReplacedWhenUnknown()
    {
        QFETCH(QString, active);
        QFETCH(QString, selected);
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()},
                  {QStringLiteral("ostrel.activeEnvironment"), active}});
        Environments& env = rig.make();
        QCOMPARE(selectedText(env), selected);
        // The file is put right along with the selection: an id kept in lower case is written back
        // in upper case, and an unusable one is replaced by the id of the first environment.
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.activeEnvironment")).toString(), selected);
        // Exactly the selected store is on screen.
        for (const SavedEnvironment& e : env.list())
            QCOMPARE(env.findStore(e.id)->onScreen(), uuidText(e.id) == selected);
    }

    void shortcutsThatFailTheCheckAreDropped()
    {
        EnvironmentsRig rig;
        // The null entry is deliberate. It is a kept value in its own right, so it must count
        // among the two shortcuts and survive being written back, not be taken for a missing one.
        const QJsonObject shortcuts{{QStringLiteral("environment:") + A, QStringLiteral("⌘1")},
                                    {QStringLiteral("environment:") + B, QJsonValue::Null}};
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()},
                  {QStringLiteral("ostrel.environmentShortcuts"), shortcuts}});
        QCOMPARE(rig.make().shortcuts().size(), 2);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environmentShortcuts")).toObject(), shortcuts);

        // An empty optional from the check means that the set as a whole is refused. It has to be
        // in place before the next make, because the check is part of the launch. The launch then
        // starts without shortcuts and removes the key, although the same set passed a moment ago.
        rig.checkShortcuts = [](const Environments::Shortcuts&, const QList<SavedEnvironment>&) {
            return std::optional<Environments::Shortcuts>();
        };
        QVERIFY(rig.make().shortcuts().isEmpty());
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environmentShortcuts")), kAbsent);
    }

    // A list that cannot be read whole must not cost the user the servers
    // and pairings in it: what reads is kept, and the whole value is kept
    // aside before the list is written again.
    void unreadableSavedListIsKeptAside_data()
    {
        // The column holds a QJsonValue and not an array, because the last row keeps a string
        // where the list should be.
        QTest::addColumn<QJsonValue>("kept");
        QTest::addColumn<QStringList>("names");

        const QJsonObject good = threeSaved().at(0).toObject();
        // The key is taken out altogether, so the entry lacks an address instead of having an
        // empty one.
        QJsonObject noURL = savedJson(B, QStringLiteral("Lab"), {});
        noURL.remove(QStringLiteral("url"));
        QTest::newRow("an entry without its address")
            << QJsonValue(QJsonArray{good, noURL}) << QStringList{"Studio"};
        // Of two entries with one id the earlier wins, so Copy is left out and Studio keeps its
        // pairing.
        QTest::newRow("an id given twice")
            << QJsonValue(QJsonArray{good, savedJson(A, QStringLiteral("Copy"), QStringLiteral("https://copy.example.com"))})
            << QStringList{"Studio"};
        // The bad entry stands before the good one here, which shows that reading goes on past an
        // entry it has to skip.
        QTest::newRow("an id that is no UUID")
            << QJsonValue(QJsonArray{savedJson(QStringLiteral("studio"), QStringLiteral("Studio"),
                                               QStringLiteral("https://studio.example.com:8800")),
                                     good})
            << QStringList{"Studio"};
        // Nothing readable: the older address still counts.
        QTest::newRow("no entry reads") << QJsonValue(QJsonArray{noURL}) << QStringList{"lab"};
        QTest::newRow("not a list") << QJsonValue(QStringLiteral("[{\"id\": ")) << QStringList{"lab"};
    }

    void unreadableSavedListIsKeptAside()
    {
        QFETCH(QJsonValue, kept);
        QFETCH(QStringList, names);
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), kept},
                  {QStringLiteral("ostrel.serverURL"), QStringLiteral("lab.example.com")}});
        // The older address is kept in all rows, but it counts only when the list yields nothing.
        // With one readable entry the result is Studio alone, not Studio and lab.
        Environments& env = rig.make();
        // The fetched column is also called names and hides the helper, hence the leading colons.
        QCOMPARE(::names(env), names);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments.unreadable")), kept);
        if (names.first() == u"Studio") {
            QVERIFY(env.list().first().pairing);
            QCOMPARE(env.list().first().pairing->keyID, QStringLiteral("key-a"));
            // The list written back holds just the entry that was read, unchanged and with its
            // pairing. The skipped entries survive only in the value kept aside.
            QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments")).toArray(),
                     QJsonArray{threeSaved().at(0)});
        }

        // Kept once: a later launch that finds the same value adds no copy.
        rig.keep({{QStringLiteral("ostrel.environments"), kept},
                  {QStringLiteral("ostrel.environments.unreadable"), kept}});
        rig.make();
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments.unreadable")), kept);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments.unreadable.2")), kAbsent);

        // A different unreadable value goes beside the first.
        const QJsonValue other(QStringLiteral("also broken"));
        // The plain key is already taken by another value, so the new one must go under the next
        // numbered key, .2, and leave the first as it was. Overwriting it would lose the servers
        // it still describes.
        rig.keep({{QStringLiteral("ostrel.environments"), other},
                  {QStringLiteral("ostrel.environments.unreadable"), kept}});
        rig.make();
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments.unreadable")), kept);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments.unreadable.2")), other);
    }

    void temporaryEnvironmentIsNeverSaved()
    {
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()},
                  {QStringLiteral("ostrel.activeEnvironment"), B}});
        // The bytes are taken before make, so a write made by the launch itself would show up just
        // as one made by the later actions would.
        const QByteArray before = rig.fileBytes();
        Environments& env = rig.make({QStringLiteral("-ostrel.serverURL"), QStringLiteral("127.0.0.1:9000")});

        QVERIFY(env.isTemporary());
        // The server argument replaces the three kept environments for this launch, and the kept
        // active id B has no say. The name comes from the address: loopback on port 9000.
        QCOMPARE(names(env), QStringList{"This Computer (9000)"});
        QCOMPARE(env.list().first().url, QUrl(QStringLiteral("http://127.0.0.1:9000")));
        QCOMPARE(env.selection().id, env.list().first().id);
        QCOMPARE(env.selection().visit, 1);

        const QUuid first = env.list().first().id;
        // Renaming, adding, cycling and removing would each write the file in a normal launch.
        // After the add there are two environments, so cycle has somewhere to go, and removing the
        // first leaves lab. The file must still match byte for byte.
        env.rename(first, QStringLiteral("Renamed"));
        QVERIFY(finishTask(env.add(QStringLiteral("lab.example.com"), QString())));
        QVERIFY(env.cycle(1));
        env.remove(first);
        QCOMPARE(names(env), QStringList{"lab"});
        QCOMPARE(rig.fileBytes(), before);
    }

    void serverArgumentThatIsNoAddressIsIgnored()
    {
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()}});
        // The argument is there but is no http address, so the launch goes on as a normal one with
        // the kept list. readServerArgument below still returns the raw text: judging it is left
        // to the launch.
        Environments& env = rig.make({QStringLiteral("-ostrel.serverURL"), QStringLiteral("ftp://nowhere")});
        QVERIFY(!env.isTemporary());
        QCOMPARE(names(env), (QStringList{"Studio", "Lab", "This Computer"}));
        // A kept value under the same key is no argument.
        QCOMPARE(Environments::readServerArgument(*rig.defaults), QStringLiteral("ftp://nowhere"));
        // Here the same key is kept in the file and no argument is given. That is the migration
        // case, so the environment is an ordinary saved one and readServerArgument finds nothing.
        rig.keep({{QStringLiteral("ostrel.serverURL"), QStringLiteral("lab.example.com")}});
        QVERIFY(!rig.make().isTemporary());
        QCOMPARE(Environments::readServerArgument(*rig.defaults), std::nullopt);
    }

    void pinnedLaunchHoldsOnlyThePinnedServer()
    {
        const QUrl pinned(QStringLiteral("http://127.0.0.1:41234"));
        QJsonArray saved = threeSaved();
        // The fourth entry is the only one at the pinned address. It is paired, so the checks
        // below can tell whether its pairing and its key outlive the pinned launch.
        saved.append(savedJson(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000D"), QStringLiteral("Preview"),
                               pinned.toString(), pairingJson(QStringLiteral("key-d"), pinned.toString())));
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), saved}});
        Environments& env = rig.make({}, LaunchGuard::Mode::Kind::fixture, pinned);

        QCOMPARE(names(env), QStringList{"Preview"});
        QVERIFY(env.list().first().pairing);
        // The list is cut down in the file as well, not just in memory: after this launch the
        // three other entries are no longer kept there.
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments")).toArray(), QJsonArray{saved.last()});

        auto refused = finishTask(env.add(QStringLiteral("lab.example.com"), QString()));
        QVERIFY(!refused);
        QCOMPARE(refused.error().message,
                 QStringLiteral("Ostrel Preview only connects to the preview server at http://127.0.0.1:41234."));
        // Adding the pinned address itself succeeds, so the refusal above depends on the address
        // and not on adding as such. It finds the environment already listed and makes no second
        // one.
        QVERIFY(finishTask(env.add(QStringLiteral("http://127.0.0.1:41234"), QString())));
        // Both calls leave the environment alone in a pinned launch. The empty list of deleted
        // keys matters too: a removal that kept the entry but dropped its key would break the
        // pairing.
        env.rename(env.list().first().id, QStringLiteral("Other"));
        env.remove(env.list().first().id);
        QCOMPARE(names(env), QStringList{"Preview"});
        QVERIFY(rig.keys.deleted.isEmpty());

        // Without a saved one, a new environment stands for the pinned server.
        rig.keep({});
        QCOMPARE(names(rig.make({}, LaunchGuard::Mode::Kind::fixture, pinned)), QStringList{"This Computer (41234)"});
    }

    // ---- adding, renaming, cycling --------------------------------------------

    void addingTheSameAddressTwiceSelectsIt()
    {
        EnvironmentsRig rig;
        Environments& env = rig.make();
        auto added = finishTask(env.add(QStringLiteral("studio.example.com:8800"), QStringLiteral("  Studio \n")));
        QVERIFY(added);
        QCOMPARE(added->name, QStringLiteral("Studio"));
        // The probe gets the completed URL, with https filled in for the missing scheme, and not
        // the text as typed. The same form is what later addresses are matched against.
        QCOMPARE(rig.probe.asked, QList<QUrl>{QUrl(QStringLiteral("https://studio.example.com:8800"))});
        QCOMPARE(env.selection().id, added->id);
        QVERIFY(!env.findStore(added->id)->started()); // waits for start
        // The entry is compared whole, so an environment without a pairing must have no pairing
        // key at all.
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments")).toArray(),
                 (QJsonArray{QJsonObject{{QStringLiteral("id"), uuidText(added->id)},
                                         {QStringLiteral("name"), QStringLiteral("Studio")},
                                         {QStringLiteral("url"), QStringLiteral("https://studio.example.com:8800")}}}));

        auto other = finishTask(env.add(QStringLiteral("lab.example.com"), QString()));
        QVERIFY(other);
        QCOMPARE(other->name, QStringLiteral("lab"));

        // The same server typed another way: selected, not asked, not renamed.
        auto again = finishTask(env.add(QStringLiteral(" https://studio.example.com:8800/ "), QStringLiteral("Other")));
        QVERIFY(again);
        QCOMPARE(again->id, added->id);
        QCOMPARE(names(env), (QStringList{"Studio", "lab"}));
        // Two probes in all, one for Studio and one for lab. The third add trims the spaces and
        // the closing slash, finds Studio in the list and returns before asking.
        QCOMPARE(rig.probe.asked.size(), 2);
        QCOMPARE(env.selection().id, added->id);
    }

    void overlappingAddsOfOneAddressMakeOneEnvironment()
    {
        EnvironmentsRig rig;
        Environments& env = rig.make();
        // The gate holds back the answers, so both adds look through the list while it is still
        // empty. It must be set before the first add. An add that checked for duplicates only
        // before its probe would list the server twice, so the list has to be checked again once
        // the probe has answered.
        rig.probe.gate = std::make_shared<Completion>();
        auto first = env.add(QStringLiteral("studio.example.com:8800"), QStringLiteral("First"));
        auto second = env.add(QStringLiteral("https://studio.example.com:8800/"), QStringLiteral("Second"));
        QCOMPARE(rig.probe.asked.size(), 2); // both wait for their probe
        rig.probe.gate->complete();
        auto one = finishTask(std::move(first));
        auto other = finishTask(std::move(second));
        QVERIFY(one && other);
        QCOMPARE(other->id, one->id);
        // The add that finishes first makes the environment and gives it its name. The later one
        // returns that environment, and its own name, Second, is dropped.
        QCOMPARE(names(env), QStringList{"First"});
        QCOMPARE(env.selection().id, one->id);
    }

    void refusedAddChangesNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("probeFails");
        QTest::addColumn<QString>("message");
        // In this row and the next the probe is left able to answer, so the refusal can only come
        // from reading the address.
        QTest::newRow("unusable") << "" << false
                                  << "Enter the address Ostrel runs on, such as https://studio.example.com:8800.";
        QTest::newRow("not http") << "ftp://lab.example.com" << false
                                  << "Enter the address Ostrel runs on, such as https://studio.example.com:8800.";
        QTest::newRow("no answer") << "lab.example.com" << true << "Could not reach Ostrel at https://lab.example.com.";
    }

    void refusedAddChangesNothing()
    {
        QFETCH(QString, address);
        QFETCH(bool, probeFails);
        QFETCH(QString, message);
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()}});
        Environments& env = rig.make();
        // Taken after make, since a launch may itself write the file. What is compared is the
        // effect of the refused add alone.
        const QByteArray before = rig.fileBytes();
        // The row's message is what the probe fails with, so the test shows that add hands the
        // probe's message on unchanged.
        if (probeFails)
            rig.probe.failure = OstrelError{message, QStringLiteral("ignored"), {}};
        QSignalSpy listed(&env, &Environments::listChanged);

        auto refused = finishTask(env.add(address, QString()));
        QVERIFY(!refused);
        QCOMPARE(refused.error().message, message);
        QCOMPARE(listed.count(), 0);
        QCOMPARE(names(env), (QStringList{"Studio", "Lab", "This Computer"}));
        QCOMPARE(rig.fileBytes(), before);
    }

    void thisComputerIsMadeOnceWithoutAskingIt()
    {
        EnvironmentsRig rig;
        Environments& env = rig.make();
        const SavedEnvironment made = env.useThisComputer();
        QCOMPARE(made.name, QStringLiteral("This Computer"));
        QCOMPARE(made.url, Environments::localURL());
        QCOMPARE(env.useThisComputer().id, made.id);
        // Typed without a scheme, the local address is the same environment.
        auto typed = finishTask(env.add(QStringLiteral("127.0.0.1:8800"), QString()));
        // Unlike lab.example.com, which is completed with https, a loopback address typed without
        // a scheme gets http. That makes it equal to the local address, so the existing
        // environment is returned and no probe is sent.
        QCOMPARE(typed->id, made.id);
        QCOMPARE(env.list().size(), 1);
        QVERIFY(rig.probe.asked.isEmpty());
    }

    void defaultNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("the local address") << "http://127.0.0.1:8800" << "This Computer";
        // The plain name belongs to the exact local address alone. Any other loopback address
        // carries its port, so that several servers on this computer can be told apart, and
        // localhost counts as another address even on port 8800.
        QTest::newRow("localhost on the same port") << "http://localhost:8800" << "This Computer (8800)";
        QTest::newRow("another local port") << "http://127.0.0.1:9000" << "This Computer (9000)";
        QTest::newRow("localhost without a port") << "http://localhost" << "This Computer (80)";
        // A missing port is shown as 80 whatever the scheme, so https gives 80 here too.
        QTest::newRow("IPv6 loopback over https") << "https://[::1]" << "This Computer (80)";
        // An IPv4 address is kept whole. Cutting it at the first dot, as is done for host names,
        // would leave 192. An IPv6 address likewise stays whole, without its brackets.
        QTest::newRow("IPv4 over https") << "https://192.168.1.20:8800" << "192.168.1.20";
        QTest::newRow("IPv6") << "https://[fe80::1]:8800" << "fe80::1";
        QTest::newRow("several labels") << "https://studio.tail1234.ts.net:8800" << "studio";
        QTest::newRow("one label") << "https://studio:8800" << "studio";
    }

    void defaultNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(Environments::defaultName(QUrl(address)), name);
    }

    void renaming_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("trimmed") << "  Lab  \n" << "Lab";
        QTest::newRow("blank keeps the old name") << " \n\t" << "Studio";
        // The limit is forty characters; what goes beyond is cut from the end and the name is not
        // refused.
        QTest::newRow("fifty characters keep forty") << QString(50, u'x') << QString(40, u'x');
        // e + combining acute accent, and a flag of two code points, count once each.
        const QString accented = QStringLiteral("e\u0301");
        const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
        // There are 30 letters and 20 flags, 50 characters as seen, so 30 letters and 10 flags
        // stay. In a QString a letter takes two units and a flag four, so the result is 100 units
        // long. Counting units would stop after 20 letters, and cutting at a wrong unit could
        // split a flag.
        QTest::newRow("characters as seen") << accented.repeated(30) + flag.repeated(20)
                                            << accented.repeated(30) + flag.repeated(10);
    }

    void renaming()
    {
        QFETCH(QString, name);
        QFETCH(QString, result);
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()}});
        Environments& env = rig.make();
        env.rename(uuid(A), name);
        QCOMPARE(env.list().first().name, result);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments")).toArray().first()[QStringLiteral("name")].toString(),
                 result);
        // An id that is not listed is passed over without adding or renaming anything.
        env.rename(QUuid::createUuid(), QStringLiteral("Nobody"));
        QVERIFY(!names(env).contains(QStringLiteral("Nobody")));
    }

    void cycling()
    {
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()}, {QStringLiteral("ostrel.activeEnvironment"), B}});
        Environments& env = rig.make();
        // The steps build on one another, starting from B at index 1 of 3. Adding 1 gives 2, C;
        // another 1 gives 3, which wraps to 0, A; -1 wraps back to 2, C; 4 gives 6, so 0, A; -7
        // from 0 gives 2, C. The last one needs care, since -7 % 3 is -1 in C++ and must be
        // brought back into range.
        const QList<std::pair<int, QString>> steps{{1, C}, {1, A}, {-1, C}, {4, A}, {-7, C}};
        for (const auto& [offset, expected] : steps) {
            QVERIFY(env.cycle(offset));
            QCOMPARE(selectedText(env), expected);
        }

        rig.keep({{QStringLiteral("ostrel.environments"), QJsonArray{threeSaved().at(0)}}});
        Environments& one = rig.make();
        // With a single environment there is nothing to move to, so cycle returns false and the
        // selection stays.
        QVERIFY(!one.cycle(1));
        QCOMPARE(selectedText(one), A);
    }

    // ---- selection and removal -----------------------------------------------

    void selectionTurnsAndMoments()
    {
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()}});
        Environments& env = rig.make();
        OstrelStore* a = env.findStore(uuid(A));
        OstrelStore* b = env.findStore(uuid(B));
        // The spies are attached after make, so the selection made at launch is not among the
        // counts below.
        QSignalSpy selected(&env, &Environments::selectionChanged);
        QSignalSpy current(&env, &Environments::currentStoreChanged);

        const EnvironmentMoment firstVisit = a->captureMoment();
        QCOMPARE(firstVisit.visit, 1);
        env.select(uuid(B));
        QCOMPARE(env.selection().visit, 2);
        QVERIFY(!a->onScreen());
        QVERIFY(b->onScreen());
        // A store that is off screen has no visit, so a moment captured from it cannot match one
        // taken during a visit.
        QCOMPARE(a->captureMoment().visit, std::nullopt);
        QCOMPARE(env.currentStore(), b);
        env.select(uuid(A));
        QCOMPARE(env.selection().visit, 3);
        // The same store is on screen again, but this is visit 3 and the moment is from visit 1.
        // Comparing ids alone would miss that the user had been elsewhere in between.
        QVERIFY(a->captureMoment() != firstVisit);

        // The same id again: no new visit, but observers hear of it and it saves.
        rig.defaults->remove(QStringLiteral("ostrel.activeEnvironment"));
        // The active id was taken out of the preferences just before, so finding it in the file
        // afterwards proves that this call wrote it, even though the selection did not change.
        env.select(uuid(A));
        QCOMPARE(env.selection().visit, 3);
        // Three select calls give three selection signals, but the current store changed only
        // twice, to B and back to A.
        QCOMPARE(selected.count(), 3);
        QCOMPARE(current.count(), 2);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.activeEnvironment")).toString(), A);

        // An id that is not listed selects the first environment.
        env.select(uuid(B));
        // B is selected first so that the fallback to A can be seen; from A it would look the same
        // as doing nothing.
        env.select(QUuid::createUuid());
        QCOMPARE(selectedText(env), A);
    }

    void removalForgetsWhatThisDeviceKept()
    {
        EnvironmentsRig rig;
        const QString shortcutA = QStringLiteral("environment:") + A;
        const QString shortcutB = QStringLiteral("environment:") + B;
        // The theme is kept three ways: for all environments, for A and for B. Removing A must
        // take just the keys that end in its id, so the shared theme and B's must both survive.
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()},
                  {QStringLiteral("ostrel.environmentShortcuts"),
                   QJsonObject{{shortcutA, QStringLiteral("⌘1")}, {shortcutB, QStringLiteral("⌘2")}}},
                  {QStringLiteral("ostrel.theme"), QStringLiteral("ocean")},
                  {QStringLiteral("ostrel.theme.") + A, QStringLiteral("forest")},
                  {QStringLiteral("ostrel.selectedAgent.") + A, QStringLiteral("a1")},
                  {QStringLiteral("ostrel.theme.") + B, QStringLiteral("plum")}});
        Environments& env = rig.make();
        env.start();
        // QPointer turns null when the store is destroyed, so the test can watch its end without
        // holding on to it.
        QPointer<OstrelStore> storeA = env.findStore(uuid(A));
        QVERIFY(storeA->loopRunning());

        // The selected, paired one.
        env.remove(uuid(A));
        QCOMPARE(rig.keys.deleted, QStringList{"key-a"});
        QCOMPARE(rig.notificationsOff, QList<QUuid>{uuid(A)});
        QVERIFY(!storeA->loopRunning());
        // Looking up an id that is gone gives the idle store, not null, so callers always have a
        // store to show.
        QCOMPARE(env.findStore(uuid(A)), env.idle());
        // The removed environment was the selected one, so the selection moves to the first that
        // is left.
        QCOMPARE(selectedText(env), B);
        QVERIFY(env.findStore(uuid(B))->onScreen());
        const QJsonObject file = rig.file();
        QCOMPARE(file.value(QStringLiteral("ostrel.theme.") + A), kAbsent);
        QCOMPARE(file.value(QStringLiteral("ostrel.selectedAgent.") + A), kAbsent);
        QCOMPARE(file.value(QStringLiteral("ostrel.theme")).toString(), QStringLiteral("ocean"));
        QCOMPARE(file.value(QStringLiteral("ostrel.theme.") + B).toString(), QStringLiteral("plum"));
        QCOMPARE(file.value(QStringLiteral("ostrel.environmentShortcuts")).toObject(),
                 (QJsonObject{{shortcutB, QStringLiteral("⌘2")}}));
        // The store outlives remove, which is why its loop could still be checked above, and is
        // deleted later from the event loop. The macro keeps that loop running until the pointer
        // is null or the time is up.
        QTRY_VERIFY(!storeA); // dropped once the views have let go

        // One that is neither selected nor paired.
        env.remove(uuid(C));
        // Still the one key from before: C had no pairing, so there was none to delete.
        QCOMPARE(rig.keys.deleted.size(), 1);
        QCOMPARE(selectedText(env), B);
        QCOMPARE(names(env), QStringList{"Lab"});

        // The last one.
        env.remove(uuid(B));
        QVERIFY(env.list().isEmpty());
        QCOMPARE(env.currentStore(), env.idle());
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.activeEnvironment")), kAbsent);
        // With the last shortcut gone the key itself is removed, as is the active id, whereas the
        // list stays in the file as an empty array.
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environmentShortcuts")), kAbsent);
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments")).toArray(), QJsonArray());

        env.remove(uuid(B)); // gone already: nothing happens
        // Three calls for A, C and B. The repeated removal of B returns before anything is
        // switched off again.
        QCOMPARE(rig.notificationsOff.size(), 3);
    }

    // ---- start and the welcome screen's actions -----------------------------------

    void onlyANormalLaunchWatchesThisComputer()
    {
        EnvironmentsRig rig;
        rig.make().start();
        QCOMPARE(rig.localServer.checking, QList<QUrl>{Environments::localURL()});
        // The rig is shared by both launches, so the record is emptied first; what appears after
        // it must come from the pinned launch.
        rig.localServer.checking.clear();
        rig.make({}, LaunchGuard::Mode::Kind::fixture, QUrl(QStringLiteral("http://127.0.0.1:41234"))).start();
        QVERIFY(rig.localServer.checking.isEmpty());
    }

    void runningTheServerHereAddsThisComputer()
    {
        EnvironmentsRig rig;
        Environments& env = rig.make();
        rig.localServer.failure = OstrelError{QStringLiteral("This copy of Ostrel has no server inside it."), {}, {}};
        // A failure comes back as the text to show, and success as an empty optional. The
        // environment may be added only after the server has been turned on, so the failed try
        // leaves the list empty.
        QCOMPARE(finishTask(env.runOnThisComputer()), QStringLiteral("This copy of Ostrel has no server inside it."));
        QVERIFY(env.list().isEmpty());

        rig.localServer.failure.reset();
        QCOMPARE(finishTask(env.runOnThisComputer()), std::nullopt);
        QCOMPARE(rig.localServer.turnedOn.last(), Environments::localURL());
        QCOMPARE(names(env), QStringList{"This Computer"});
    }

    void runningServerIsAdoptedOnlyInANormalLaunch_data()
    {
        QTest::addColumn<LaunchGuard::Mode::Kind>("mode");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("normal, answering") << LaunchGuard::Mode::Kind::normal << true << true;
        QTest::newRow("normal, silent") << LaunchGuard::Mode::Kind::normal << false << false;
        // The probe would answer in this row, so it is the kind of launch that prevents the
        // adoption.
        QTest::newRow("tests") << LaunchGuard::Mode::Kind::tests << true << false;
    }

    void runningServerIsAdoptedOnlyInANormalLaunch()
    {
        QFETCH(LaunchGuard::Mode::Kind, mode);
        QFETCH(bool, answers);
        QFETCH(bool, adopted);
        EnvironmentsRig rig;
        if (!answers)
            rig.probe.failure = OstrelError{QStringLiteral("Could not reach Ostrel."), {}, {}};
        Environments& env = rig.make({}, mode);
        QCOMPARE(finishTask(env.adoptRunningServer()), adopted);
        QCOMPARE(env.list().size(), adopted ? 1 : 0);
        // Outside a normal launch the server must not even be asked. The silent row differs: there
        // the probe is sent, fails, and nothing is added.
        QCOMPARE(rig.probe.asked.isEmpty(), mode != LaunchGuard::Mode::Kind::normal);
    }

    void workspaceFolderIsAskedOnlyInANormalLaunch()
    {
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()}});
        QVERIFY(rig.make().findReader(uuid(C))->canAsk());
        QVERIFY(!rig.make({}, LaunchGuard::Mode::Kind::tests).findReader(uuid(C))->canAsk());
        // The pinned address is that of C itself, so C is in the list in this launch too. The
        // reader is therefore held back by the kind of launch and not by a missing environment.
        QVERIFY(!rig.make({}, LaunchGuard::Mode::Kind::fixture, QUrl(QStringLiteral("http://127.0.0.1:8800")))
                     .findReader(uuid(C))
                     ->canAsk());
        // The idle store has no server to ask about.
        QVERIFY(!rig.make().findReader(QUuid())->canAsk());
    }

    void pairingAgainKeepsTheEnvironment()
    {
        EnvironmentsRig rig;
        rig.keep({{QStringLiteral("ostrel.environments"), threeSaved()}, {QStringLiteral("ostrel.activeEnvironment"), B}});
        QList<QString> sessionsFor;
        // This must be set before make, because the launch already asks for a session for the
        // paired environment. The record shows which pairings were asked for and in what order;
        // the null session means that no real one is needed.
        rig.sessions = [&](const DevicePairing& pairing) {
            sessionsFor.append(pairing.keyID);
            return std::shared_ptr<DeviceSession>();
        };
        Environments& env = rig.make();
        QCOMPARE(sessionsFor, QList<QString>{"key-a"});
        OstrelStore* const store = env.findStore(uuid(A));
        QVERIFY(store);

        DevicePairing pairing{QStringLiteral("instance-2"), QStringLiteral("key-a"), QStringLiteral("device-2"),
                              QStringLiteral("https://studio.example.com:8800")};
        // The pairing is matched to Studio by its origin, so id and name stay while the device id
        // is replaced. Pairing also selects the environment, which is why B is kept as the active
        // one at the start.
        auto same = env.addPaired(pairing);
        QVERIFY(same);
        QCOMPARE(same->id, uuid(A));
        QCOMPARE(same->name, QStringLiteral("Studio"));
        QCOMPARE(same->pairing->deviceID, QStringLiteral("device-2"));
        QVERIFY(rig.keys.deleted.isEmpty()); // the same key id keeps its key
        QCOMPARE(selectedText(env), A);
        QCOMPARE(sessionsFor.size(), 2);
        // The store stays, with what it has loaded; only its client is new.
        QCOMPARE(env.findStore(uuid(A)), store);

        pairing.keyID = QStringLiteral("key-b");
        QVERIFY(env.addPaired(pairing));
        // The new pairing has another key id, so the old key is no longer used by anything and is
        // deleted. With the same key id, as above, deleting it would destroy the key the new
        // pairing relies on.
        QCOMPARE(rig.keys.deleted, QStringList{"key-a"});
        QCOMPARE(sessionsFor.last(), QStringLiteral("key-b"));
        QCOMPARE(rig.file().value(QStringLiteral("ostrel.environments")).toArray().first()[QStringLiteral("pairing")]
                     [QStringLiteral("keyID")].toString(),
                 QStringLiteral("key-b"));

        // A new server gets a new environment with its default name.
        pairing.origin = QStringLiteral("https://office.example.com:8800");
        // The pairing brings no name with it, so the default one is taken from the first label of
        // the host.
        auto added = env.addPaired(pairing);
        QCOMPARE(added->name, QStringLiteral("office"));
        QCOMPARE(env.list().size(), 4);

        pairing.origin = QStringLiteral("not an address at all");
        // An origin that gives no usable address is refused before anything changes, so the list
        // keeps its four environments.
        auto refused = env.addPaired(pairing);
        QVERIFY(!refused);
        QCOMPARE(refused.error().code, QStringLiteral("refused"));
        QCOMPARE(refused.error().message,
                 QStringLiteral("Ostrel could not be checked. Make a new code on the computer and try again."));
        QCOMPARE(env.list().size(), 4);
    }
};

// The test class is declared in this source file and not in a header, so its moc output has to be
// included after it. Without that the slots could not be found and run.
OSTREL_TEST_GUILESS_MAIN(TestEnvironments)
#include "tst_environments.moc"
