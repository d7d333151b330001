#pragma once
// WorkspacePolicy: what the Workspace web view lets its page do. The page
// stays at home: a link the user clicks in the main frame towards another
// origin with http, https or mailto opens in the desktop's default
// application and the page stays where it was; everything else navigates in
// place. The page opens no windows of its own.
//
// Stateless.

#include <optional>

#include <QStringList>
#include <QUrl>

namespace ostrel {

class WorkspacePolicy {
public:
    WorkspacePolicy() = delete;

    // The web engine's navigation types, in its order (checked by the views' page adaptor).
    enum class Navigation { linkClicked, typed, formSubmitted, backForward, reload, other, redirect };
    enum class Decision { allow, openOutside, cancel };

    // The schemes handed to the desktop's default applications.
    static const QStringList& outsideSchemes();

    // Whether `url` is at the address the Workspace shows: the same scheme,
    // host and port, where a port written out differs from none. Stricter
    // than sameOrigin on purpose: a link stays in the pane only when it names
    // the shown server exactly as the pane does, and anything else goes to
    // the desktop, where the user sees the address it names.
    static bool isWorkspace(const QUrl& url, const std::optional<QUrl>& shown);

    // Other schemes are allowed to navigate in place only when the engine
    // loads them itself: the rest would be handed to the desktop, which
    // only the outside schemes may be.
    static Decision navigation(const QUrl& url, Navigation type, bool isMainFrame, const std::optional<QUrl>& shown);

    // A window the page asked for is never made; the address opens outside
    // only when the user started it and its scheme is one of the outside ones.
    static bool opensOutside(const QUrl& url, bool userInitiated);
};

} // namespace ostrel
