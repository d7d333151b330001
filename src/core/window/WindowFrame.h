#pragma once
// WindowFrame: keeps a window's size and place between runs. While the
// window is neither minimised, maximised nor full screen, every change of its
// frame is stored in the app's preferences ("ostrel.windowFrame", shared by
// every window: the last one moved or resized wins); when the window is
// handed over, it is put back at the stored frame, within the screens there
// are now. With nothing stored the window keeps the size it was made with.
//
// Made by each app window in QML (`window` is that window) and handed the
// engine's services, whose preferences it keeps the frame in; with services
// that hold no preferences it keeps values in memory. Main thread.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRect>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "settings/ViewServices.h"

namespace ostrel {

class Defaults;

class WindowFrame : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)

public:
    static constexpr auto frameKey = "ostrel.windowFrame";

    explicit WindowFrame(QObject* parent = nullptr);
    explicit WindowFrame(Defaults& defaults, QObject* parent = nullptr);
    ~WindowFrame() override;

    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    ViewServices* services() const { return m_services; }
    // Set once, before the window is handed over.
    void setServices(ViewServices* services);

    // The stored frame; none when nothing readable is stored.
    std::optional<QRect> stored() const;

    // Where a window stored at `saved` goes on screens whose free areas are
    // `screens` (the primary first): on the screen it overlaps most, else
    // the first; no wider or taller than that screen nor smaller than
    // `minimum` where the screen has room; moved so that it lies inside it.
    // None without a screen or with an empty `saved`.
    static std::optional<QRect> restored(const QRect& saved, const QList<QRect>& screens, const QSize& minimum);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void windowChanged();

private:
    void restore();
    void save();

    std::unique_ptr<Defaults> m_ownDefaults;
    Defaults* m_defaults = nullptr;
    QPointer<ViewServices> m_services;
    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_windowConnections;
    bool m_complete = false;
    bool m_restoring = false;
};

} // namespace ostrel
