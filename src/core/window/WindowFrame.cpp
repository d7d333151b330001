/*
 * Saves a window's position and size in a defaults store and puts them back later. Restoring needs
 * both a window and a completed component, which may arrive in either order, so setWindow() and
 * componentComplete() each call restore() and it returns early until both are there. stored() vets
 * the saved values and restored() fits them to the present screens. From then on the window's
 * geometry and state signals run save().
 */
#include "window/WindowFrame.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>

#include "settings/Defaults.h"
#include "settings/ViewServices.h"

namespace ostrel {

namespace {

// Widened before multiplying, because two sides of 100000 give 10000000000, more than a 32-bit int
// holds.
qint64 area(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

QList<QRect> freeScreenAreas()
{
    QList<QRect> out;
    // The primary screen goes first because restored() falls back to the first entry when the
    // saved frame overlaps no screen.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out.append(primary->availableGeometry());
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen != primary)
            out.append(screen->availableGeometry());
    }
    return out;
}

} // namespace

// Starts with a store of its own so m_defaults is usable before setServices() supplies the shared
// one.
WindowFrame::WindowFrame(QObject* parent)
    : QObject(parent)
    , m_ownDefaults(std::make_unique<Defaults>(QString()))
    , m_defaults(m_ownDefaults.get())
{
}

// The given store is borrowed and must outlive this object. No componentComplete() is awaited, so
// the first setWindow() restores at once, and with m_ownDefaults null setServices() never replaces
// the store.
WindowFrame::WindowFrame(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(&defaults)
{
    m_complete = true;
}

WindowFrame::~WindowFrame() = default;

void WindowFrame::setServices(ViewServices* services)
{
    m_services = services;
    if (!m_ownDefaults || !services || !services->parts().defaults)
        return;
    // Repointed before the own store is destroyed, so m_defaults never dangles. The reset also
    // makes this switch happen once at most.
    m_defaults = &services->defaults();
    m_ownDefaults.reset();
}

void WindowFrame::componentComplete()
{
    m_complete = true;
    restore();
}

void WindowFrame::setWindow(QWindow* window)
{
    if (m_window == window)
        return;
    // Without this, moves of the previous window would still trigger saves.
    for (const QMetaObject::Connection& c : std::as_const(m_windowConnections))
        disconnect(c);
    m_windowConnections.clear();
    m_window = window;
    if (window) {
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            m_windowConnections.append(connect(window, signal, this, &WindowFrame::save));
        m_windowConnections.append(connect(window, &QWindow::windowStateChanged, this, &WindowFrame::save));
    }
    emit windowChanged();
    restore();
}

std::optional<QRect> WindowFrame::stored() const
{
    const std::optional<QJsonObject> frame = m_defaults->get<QJsonObject>(QString::fromLatin1(frameKey));
    if (!frame)
        return std::nullopt;
    const QJsonValue x = frame->value(QLatin1StringView("x"));
    const QJsonValue y = frame->value(QLatin1StringView("y"));
    const QJsonValue width = frame->value(QLatin1StringView("width"));
    const QJsonValue height = frame->value(QLatin1StringView("height"));
    // A missing member reads as undefined and fails here too, so a partial frame is dropped whole.
    if (!x.isDouble() || !y.isDouble() || !width.isDouble() || !height.isDouble())
        return std::nullopt;
    // Whatever the file holds, only sizes a screen could show are used.
    static constexpr double limit = 100000;
    // Clamped while still a double, since converting one beyond int's range is undefined
    // behaviour: 1e12 becomes 100000.
    const auto bounded = [](double v) { return int(std::clamp(v, -limit, limit)); };
    const QRect rect(bounded(x.toDouble()), bounded(y.toDouble()), bounded(width.toDouble()),
                     bounded(height.toDouble()));
    if (rect.isEmpty())
        return std::nullopt;
    return rect;
}

std::optional<QRect> WindowFrame::restored(const QRect& saved, const QList<QRect>& screens, const QSize& minimum)
{
    if (saved.isEmpty() || screens.isEmpty())
        return std::nullopt;
    QRect screen = screens.first();
    qint64 overlap = 0;
    for (const QRect& candidate : screens) {
        const qint64 shared = area(candidate.intersected(saved));
        // Strictly greater, so on a tie the earlier screen stays chosen.
        if (shared > overlap) {
            overlap = shared;
            screen = candidate;
        }
    }
    // The screen's size outranks the window's minimum: a saved width of 3000 on a 1920 screen
    // becomes 1920, even if the minimum is 2000.
    const int width = std::min(std::max(saved.width(), minimum.width()), std::max(screen.width(), 1));
    const int height = std::min(std::max(saved.height(), minimum.height()), std::max(screen.height(), 1));
    // Shifts the frame fully onto the screen: x 1800 with width 800 on a 1920 screen starting at 0
    // becomes 1120. The inner max keeps the upper bound from falling below the lower, which
    // std::clamp requires.
    const int x = std::clamp(saved.x(), screen.left(), std::max(screen.left(), screen.left() + screen.width() - width));
    const int y = std::clamp(saved.y(), screen.top(), std::max(screen.top(), screen.top() + screen.height() - height));
    return QRect(x, y, width, height);
}

void WindowFrame::restore()
{
    if (!m_complete || !m_window)
        return;
    const std::optional<QRect> saved = stored();
    if (!saved)
        return;
    const std::optional<QRect> frame = restored(*saved, freeScreenAreas(), m_window->minimumSize());
    if (!frame)
        return;
    // setGeometry() can emit the connected change signals while it runs; the flag keeps save()
    // from storing a half-applied frame.
    m_restoring = true;
    m_window->setGeometry(*frame);
    m_restoring = false;
}

void WindowFrame::save()
{
    // A maximized, full-screen or minimized window is skipped, so the last normal frame stays
    // stored.
    if (!m_complete || m_restoring || !m_window || m_window->windowStates() != Qt::WindowNoState)
        return;
    const QRect frame = m_window->geometry();
    if (frame.isEmpty())
        return;
    m_defaults->setValue(QString::fromLatin1(frameKey),
                         QJsonObject{{QStringLiteral("x"), frame.x()},
                                     {QStringLiteral("y"), frame.y()},
                                     {QStringLiteral("width"), frame.width()},
                                     {QStringLiteral("height"), frame.height()}});
}

} // namespace ostrel
