#pragma once
// WindowFrame: keeps a window's size and place between runs. While the
// window is neither minimised, maximised nor full screen, every change of its
// frame is stored in the app's preferences ("ostrel.windowFrame", shared by
// every window: the last one moved or resized wins); when the window is
// handed over, it is put back at the stored frame, within the screens there
// are now. With nothing stored the window keeps the size it was made with.
//
// Made by each app window in QML (`window` is that window); finds the
// preferences through the engine's ViewServices, or keeps values in memory
// where none are given. Main thread.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRect>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ostrel {

class Defaults;

class WindowFrame : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    static constexpr auto frameKey = "ostrel.windowFrame";

    explicit WindowFrame(QObject* parent = nullptr);
    explicit WindowFrame(Defaults& defaults, QObject* parent = nullptr);
    ~WindowFrame() override;

    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    // The stored frame; none when nothing readable is stored.
    std::optional<QRect> stored() const;

    // Where a window stored at `saved` goes on screens whose free areas are
    // `screens` (the primary first): on the screen it overlaps most, else
    // the first; no wider or taller than that screen nor smaller than
    // `minimum` where the screen has room; moved so that it lies inside it.
    // None without a screen or with an empty `saved`.
    static std::optional<QRect> restored(const QRect& saved, const QList<QRect>& screens, const QSize& minimum);

    void classBegin() override;
    void componentComplete() override;

signals:
    void windowChanged();

private:
    void restore();
    void save();

    std::unique_ptr<Defaults> m_ownDefaults;
    Defaults* m_defaults = nullptr;
    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_windowConnections;
    bool m_complete = false;
    bool m_restoring = false;
};

} // namespace ostrel
