// The desktop's file chooser through a stand-in portal on a private session
// bus: what each request asks for, and how each way the chooser ends comes
// back; no portal (or one that leaves) is never a hang.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>
#include <QTimer>

#include "platform/linux/PortalFileChooser.h"
#include "PrivateBus.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Runs PortalFileChooser against ChooserPortal, a fake file chooser service on a private bus. A
// test registers the fake under the portal's object path, lets choose() call it and waits for the
// outcome. The fake records the call, returns a request path and then sends Response on that path,
// so what was asked and how the answer is read are checked separately. The tests about a missing
// or vanishing portal start buses of their own, which leaves the shared service name registered.
const QString chooserPortalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString chooserPortalObject = QStringLiteral("/org/freedesktop/portal/desktop");

// A portal's file chooser: keeps each call and answers it as told, on the
// request object the caller's token names.
class ChooserPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit ChooserPortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    struct Call {
        QString method;
        QString title;
        QVariantMap options;
    };
    // In order of arrival, which is how a test tells a first request from a second.
    QList<Call> calls;
    // This code and uris are read when Response is sent, not when the call comes in; a non-zero
    // code still carries the list.
    uint response = 0;
    QStringList uris;
    // When false the call still gets its request path as a reply, but no Response follows, which
    // leaves the caller waiting.
    bool answer = true;

signals:
    void called();

public slots:
    // QtDBus fills the trailing QDBusMessage itself and leaves it out of the D-Bus signature, so
    // callers see three arguments. Without it the slot could not know who called.
    QDBusObjectPath OpenFile(const QString& parent, const QString& title, const QVariantMap& options,
                             const QDBusMessage& message)
    {
        return take(QStringLiteral("OpenFile"), parent, title, options, message);
    }
    QDBusObjectPath SaveFile(const QString& parent, const QString& title, const QVariantMap& options,
                             const QDBusMessage& message)
    {
        return take(QStringLiteral("SaveFile"), parent, title, options, message);
    }

private:
    QDBusObjectPath take(const QString& method, const QString&, const QString& title, const QVariantMap& options,
                         const QDBusMessage& message)
    {
        calls.append({method, title, options});
        emit called();
        // The path uses the caller's unique bus name without its colon and with dots made
        // underscores, since object paths allow neither. Sender :1.7 with token t3 gives
        // /org/freedesktop/portal/desktop/request/1_7/t3. A caller can work this out before the
        // reply and so listen in time for Response.
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString token = options.value("handle_token").toString();
        const QString path = chooserPortalObject + QStringLiteral("/request/") + sender + u'/' + token;
        if (answer) {
            // After the method's reply, as a portal does once the user has chosen.
            QTimer::singleShot(0, this, [this, path] {
                QDBusMessage signal
                    = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Response"));
                signal << response << QVariantMap{{QStringLiteral("uris"), uris}};
                m_bus.send(signal);
            });
        }
        return QDBusObjectPath(path);
    }

    QDBusConnection m_bus;
};

// The filters option, a(sa(us)), as "name: type pattern, …".
QStringList filtersOf(const QVariant& value)
{
    // Example: [("Pictures", [(1, "image/png"), (1, "image/jpeg")])] becomes the single entry
    // "Pictures: 1 image/png, 1 image/jpeg".
    QStringList out;
    // A nested D-Bus type inside a variant map arrives still marshalled as a QDBusArgument, so it
    // must be walked by hand; the begin and end calls have to mirror the signature, because
    // reading moves strictly forward.
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name;
        arg.beginStructure();
        arg >> name;
        QStringList rules;
        arg.beginArray();
        while (!arg.atEnd()) {
            uint kind = 0;
            QString pattern;
            arg.beginStructure();
            arg >> kind >> pattern;
            arg.endStructure();
            rules.append(QString::number(kind) + u' ' + pattern);
        }
        arg.endArray();
        arg.endStructure();
        out.append(name + QStringLiteral(": ") + rules.join(QStringLiteral(", ")));
    }
    arg.endArray();
    return out;
}

using ChooserOutcome = FileChooserResult::Outcome;

} // namespace

class TestPortalFileChooser : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    std::optional<QDBusConnection> m_portalBus;
    int m_apps = 0;

    QDBusConnection app() { return m_bus.connect(QStringLiteral("app%1").arg(++m_apps)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bus.start());
        m_portalBus = m_bus.connect(QStringLiteral("portal"));
        QVERIFY(m_portalBus->registerService(chooserPortalName));
    }

    void answers_data()
    {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("files");
        const QStringList two{QStringLiteral("file:///home/u/a%20b.txt"), QStringLiteral("file:///home/u/c.png")};
        QTest::newRow("chosen") << 0u << two << int(ChooserOutcome::chosen) << two;
        // Code 0 alone does not make an outcome chosen: with an empty list it must come back as
        // cancelled.
        QTest::newRow("chosen nothing") << 0u << QStringList() << int(ChooserOutcome::cancelled) << QStringList();
        QTest::newRow("cancelled") << 1u << QStringList() << int(ChooserOutcome::cancelled) << QStringList();
        QTest::newRow("ended otherwise") << 2u << QStringList() << int(ChooserOutcome::failed) << QStringList();
    }
    void answers()
    {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(int, outcome);
        QFETCH(QStringList, files);
        ChooserPortal portal(*m_portalBus);
        portal.response = response;
        portal.uris = uris;
        QVERIFY(m_portalBus->registerObject(chooserPortalObject, &portal, QDBusConnection::ExportAllSlots));

        PortalFileChooser chooser(app());
        FileChooserRequest request;
        request.title = QStringLiteral("Choose Files");
        request.multiple = true;
        // Portal and chooser live on this thread, so the portal's slot and timer run only while
        // the wait handles events.
        const FileChooserResult result = finishTask(chooser.choose(request), 10000);
        m_portalBus->unregisterObject(chooserPortalObject);

        QCOMPARE(int(result.outcome), outcome);
        QStringList got;
        // The default formatting would decode %20 to a space, and the first URI would no longer
        // equal its row.
        for (const QUrl& url : result.files)
            got.append(url.toString(QUrl::FullyEncoded));
        QCOMPARE(got, files);
        QCOMPARE(portal.calls.size(), 1);
        QCOMPARE(portal.calls[0].method, QStringLiteral("OpenFile"));
        QCOMPARE(portal.calls[0].title, QStringLiteral("Choose Files"));
        QCOMPARE(portal.calls[0].options.value("multiple"), QVariant(true));
        QVERIFY(!portal.calls[0].options.contains("filters"));
        QVERIFY(!portal.calls[0].options.contains("current_folder"));
    }

    void picturesAndSaving()
    {
        ChooserPortal portal(*m_portalBus);
        // Both dialogs end as cancelled, since this test looks at what was asked. The second
        // request starts after the first has ended, which fixes calls[0] as the photos and
        // calls[1] as the save.
        portal.response = 1;
        QVERIFY(m_portalBus->registerObject(chooserPortalObject, &portal, QDBusConnection::ExportAllSlots));
        PortalFileChooser chooser(app());

        FileChooserRequest photos;
        photos.title = QStringLiteral("Pictures");
        photos.multiple = true;
        photos.folder = QUrl::fromLocalFile(QStringLiteral("/home/u/Bilder und Fotos"));
        photos.filterName = QStringLiteral("Pictures");
        photos.mimeTypes = {QStringLiteral("image/png"), QStringLiteral("image/jpeg")};
        QCOMPARE(int(finishTask(chooser.choose(photos), 10000).outcome), int(ChooserOutcome::cancelled));

        FileChooserRequest save;
        save.mode = FileChooserRequest::Mode::save;
        save.folder = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads"));
        save.suggestedName = QStringLiteral("beach.png");
        QCOMPARE(int(finishTask(chooser.choose(save), 10000).outcome), int(ChooserOutcome::cancelled));
        m_portalBus->unregisterObject(chooserPortalObject);

        QCOMPARE(portal.calls.size(), 2);
        const QVariantMap open = portal.calls[0].options;
        QCOMPARE(portal.calls[0].method, QStringLiteral("OpenFile"));
        // The folder is sent as raw path bytes with a closing NUL, spaces unescaped: 24 characters
        // and the NUL make 25. The explicit size matters, as a QByteArray built from the literal
        // alone would stop before the NUL.
        QCOMPARE(open.value("current_folder").toByteArray(), QByteArray("/home/u/Bilder und Fotos\0", 25));
        QCOMPARE(filtersOf(open.value("filters")), QStringList{QStringLiteral("Pictures: 1 image/png, 1 image/jpeg")});
        QVERIFY(open.contains("current_filter"));
        QCOMPARE(open.value("modal"), QVariant(true));

        const QVariantMap saving = portal.calls[1].options;
        QCOMPARE(portal.calls[1].method, QStringLiteral("SaveFile"));
        QCOMPARE(saving.value("current_name").toString(), QStringLiteral("beach.png"));
        QCOMPARE(saving.value("current_folder").toByteArray(), QByteArray("/home/u/Downloads\0", 18));
        QVERIFY(!saving.contains("multiple"));
        // Each request has a token of its own.
        QVERIFY(open.value("handle_token") != saving.value("handle_token"));
    }

    // Where no portal answers, the caller's own dialog stands in.
    void noPortal()
    {
        PrivateBus empty;
        QVERIFY(empty.start());
        PortalFileChooser chooser(empty.connect(QStringLiteral("alone")));
        // A running bus where nobody owns the portal name must give unavailable, not failed or
        // cancelled.
        QCOMPARE(int(finishTask(chooser.choose({}), 30000).outcome), int(ChooserOutcome::unavailable));

        PortalFileChooser noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                              QStringLiteral("nobus")));
        QCOMPARE(int(finishTask(noBus.choose({}), 10000).outcome), int(ChooserOutcome::unavailable));
    }

    // A portal that leaves the bus before it answers ends the wait.
    void portalLeaves()
    {
        PrivateBus bus;
        QVERIFY(bus.start());
        // Declared before the portal so that it outlives the slot connected below, which holds it
        // by reference.
        QDBusConnection portalBus = bus.connect(QStringLiteral("leaving"));
        QVERIFY(portalBus.registerService(chooserPortalName));
        ChooserPortal portal(portalBus);
        portal.answer = false;
        QVERIFY(portalBus.registerObject(chooserPortalObject, &portal, QDBusConnection::ExportAllSlots));
        // Once the call has had its reply.
        connect(&portal, &ChooserPortal::called, &portal,
                [&portalBus] { portalBus.unregisterService(chooserPortalName); }, Qt::QueuedConnection);
        PortalFileChooser chooser(bus.connect(QStringLiteral("waiting")));
        // The portal had already accepted the call, so the outcome is failed and not unavailable.
        QCOMPARE(int(finishTask(chooser.choose({}), 10000).outcome), int(ChooserOutcome::failed));
    }
};

OSTREL_TEST_MAIN(TestPortalFileChooser)
#include "tst_portalfilechooser.moc"
