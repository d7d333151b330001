/*
 * Shows the desktop portal's file dialog and turns its answer into a FileChooserResult. The method
 * call returns just a handle to a request object; the user's choice comes later as a Response
 * signal on that object. choose therefore works out the object's path in advance, has a
 * PortalRequestWaiter listen there, makes the call and then suspends until the waiter finishes.
 * The waiter also finishes when the portal leaves the bus, so the coroutine is not left hanging.
 */
#include "platform/linux/PortalFileChooser.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QWindow>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>

namespace {

// The portal's filter: a name and rules, each a glob (0) or a MIME type (1).
struct PortalFilterRule {
    uint kind = 1;
    QString pattern;
};
struct PortalFilter {
    QString name;
    QList<PortalFilterRule> rules;
};

// The order of the fields is the wire format: a rule is a D-Bus structure (us) and a filter is
// (sa(us)). Reading and writing must keep the same order.
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilterRule& rule)
{
    out.beginStructure();
    out << rule.kind << rule.pattern;
    out.endStructure();
    return out;
}
// The chooser itself only writes filters, but registering a type with Qt D-Bus needs both
// directions.
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilterRule& rule)
{
    in.beginStructure();
    in >> rule.kind >> rule.pattern;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter)
{
    out.beginStructure();
    out << filter.name << filter.rules;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter)
{
    in.beginStructure();
    in >> filter.name >> filter.rules;
    in.endStructure();
    return in;
}

} // namespace

// The macro has to stand at global scope, outside any namespace, and before the types are stored
// in a QVariant.
Q_DECLARE_METATYPE(PortalFilterRule)
Q_DECLARE_METATYPE(PortalFilter)

namespace ostrel {

namespace {

const QString chooserService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString chooserPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString chooserRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The portal's folders are null-terminated bytes.
QByteArray chooserFolder(const QUrl& folder)
{
    QByteArray bytes = QFile::encodeName(folder.toLocalFile());
    // The null must be appended explicitly, because the terminator that QByteArray keeps for
    // itself is not part of its size and would not be sent: "/tmp" goes out as five bytes.
    bytes.append('\0');
    return bytes;
}

// The window the chooser belongs to, where the desktop can name it.
QString chooserParentWindow()
{
    const QWindow* window = QGuiApplication::focusWindow();
    // Only X11 window ids can be written straight from winId, in hexadecimal: 0x3a00007 becomes
    // "x11:3a00007". On other platforms, or with no focused window, the dialog gets no parent.
    if (window && QGuiApplication::platformName() == u"xcb")
        return QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
    return {};
}

} // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    // Qt D-Bus cannot marshal the filters that options puts into variants until these types are
    // registered; repeating this for another chooser does no harm.
    qDBusRegisterMetaType<PortalFilterRule>();
    qDBusRegisterMetaType<QList<PortalFilterRule>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

QVariantMap PortalFileChooser::options(const FileChooserRequest& request, const QString& token)
{
    QVariantMap out{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    // The multiple option belongs to OpenFile and current_name to SaveFile, so each is set for its
    // own mode only.
    if (request.mode == FileChooserRequest::Mode::open)
        out.insert(QStringLiteral("multiple"), request.multiple);
    else if (!request.suggestedName.isEmpty())
        out.insert(QStringLiteral("current_name"), request.suggestedName);
    if (request.folder.isLocalFile())
        out.insert(QStringLiteral("current_folder"), chooserFolder(request.folder));
    if (!request.mimeTypes.isEmpty()) {
        // All MIME types go into one filter, shown under a single name. The same filter is sent as
        // the current one, which the portal expects to find in the list.
        PortalFilter filter{request.filterName, {}};
        for (const QString& type : request.mimeTypes)
            filter.rules.append(PortalFilterRule{1, type});
        out.insert(QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{filter}));
        out.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
    }
    return out;
}

QCoro::Task<FileChooserResult> PortalFileChooser::choose(FileChooserRequest request)
{
    if (!m_bus.isConnected())
        co_return FileChooserResult{FileChooserResult::Outcome::unavailable, {}};
    // The portal names the request object after our bus name and the token;
    // listening there before the call misses no early answer.
    const QString token = QStringLiteral("ostrel%1_%2").arg(++m_requests).arg(QRandomGenerator::global()->generate());
    // The bus name ":1.42" loses its colon and has its dot replaced, giving "1_42"; with token
    // "ostrel1_7" the expected path ends in "/request/1_42/ostrel1_7". The counter tells this
    // chooser's requests apart, and the random part makes a clash with another chooser's token
    // unlikely.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString expected = chooserPath + QStringLiteral("/request/") + sender + u'/' + token;
    PortalRequestWaiter waiter(m_bus);
    waiter.listen(expected);

    const bool open = request.mode == FileChooserRequest::Mode::open;
    QDBusMessage call = QDBusMessage::createMethodCall(chooserService, chooserPath, chooserInterface,
                                                      open ? QStringLiteral("OpenFile") : QStringLiteral("SaveFile"));
    call << chooserParentWindow() << request.title << options(request, token);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    // An error here means that no dialog was opened, for example with no portal on the bus, so the
    // result is unavailable and not failed.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return FileChooserResult{FileChooserResult::Outcome::unavailable, {}};
    const QString handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    // The returned handle is the authority: if it differs from the expected path, the subscription
    // moves there.
    if (!handle.isEmpty() && handle != expected)
        waiter.listen(handle);
    // The answer may have come during the call. finished is emitted once, so waiting for it after
    // that would never end.
    if (!waiter.answered())
        co_await qCoro(&waiter, &PortalRequestWaiter::finished);

    FileChooserResult result;
    // Response 0 is success and 1 is the user's cancel; anything else ends as failed, including
    // the 2 that the waiter sets itself.
    switch (waiter.response()) {
    case 0: {
        const QStringList uris = waiter.results().value(QStringLiteral("uris")).toStringList();
        for (const QString& uri : uris) {
            const QUrl url(uri);
            if (url.isValid())
                result.files.append(url);
        }
        // A success without one valid URL is treated as a cancel, so chosen always comes with at
        // least one file.
        result.outcome = result.files.isEmpty() ? FileChooserResult::Outcome::cancelled
                                                : FileChooserResult::Outcome::chosen;
        break;
    }
    case 1:
        result.outcome = FileChooserResult::Outcome::cancelled;
        break;
    default:
        result.outcome = FileChooserResult::Outcome::failed;
        break;
    }
    co_return result;
}

PortalRequestWaiter::PortalRequestWaiter(QDBusConnection bus)
    : m_bus(std::move(bus))
    , m_watcher(new QDBusServiceWatcher(chooserService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this))
{
    // A portal that goes away never answers.
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { finish(2, {}); });
}

PortalRequestWaiter::~PortalRequestWaiter()
{
    // An empty path means disconnect without connecting again.
    listen(QString());
}

void PortalRequestWaiter::listen(const QString& path)
{
    // One path is followed at a time; the old match is removed first, or both request objects
    // could deliver to this waiter.
    if (!m_path.isEmpty())
        m_bus.disconnect(chooserService, m_path, chooserRequestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
    m_path = path;
    if (!m_path.isEmpty())
        m_bus.connect(chooserService, m_path, chooserRequestInterface, QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
}

void PortalRequestWaiter::onResponse(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // A Response carries a code and a map; with fewer arguments it cannot be read and counts as a
    // failure.
    if (args.size() < 2) {
        finish(2, {});
        return;
    }
    QVariantMap results;
    const QVariant raw = args.at(1);
    // Qt leaves a nested map undecoded as a QDBusArgument, which has to be streamed out; a value
    // that is already a plain map is taken as it is.
    if (raw.canConvert<QDBusArgument>())
        raw.value<QDBusArgument>() >> results;
    else
        results = raw.toMap();
    finish(args.at(0).toUInt(), results);
}

void PortalRequestWaiter::finish(uint response, QVariantMap results)
{
    // The first answer wins, so a portal that leaves the bus after responding does not overwrite
    // the user's choice.
    if (m_answered)
        return;
    m_answered = true;
    m_response = response;
    m_results = std::move(results);
    // Emitted last, because choose reads response and results as soon as it resumes.
    emit finished();
}

} // namespace ostrel
