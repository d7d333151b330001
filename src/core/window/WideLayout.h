#pragma once
// WideLayout: the widths of the wide layout's agent rail and chat, from the
// widths the user last chose and the width of the layout, and how the rail's
// resizer and the chat's divider change those widths when dragged or stepped
// from the keyboard. The Workspace takes what is left after the chat and the
// divider.
//
// Pure functions, any thread. The stored widths are never changed here: a
// width saved outside the bounds is only bounded when it is used.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

struct PaneWidths {
    Q_GADGET
    QML_VALUE_TYPE(paneWidths)
    Q_PROPERTY(double chat MEMBER chat CONSTANT)
    Q_PROPERTY(double rail MEMBER rail CONSTANT)

public:
    double chat = 0;
    double rail = 0;
    bool operator==(const PaneWidths&) const = default;
};

struct WideLayout {
    static constexpr double divider = 5;          // between the chat and the Workspace
    static constexpr double workspaceRoom = 320;  // kept for the Workspace
    static constexpr double minRail = 180;
    static constexpr double maxRail = 360;
    static constexpr double minChat = 300;
    static constexpr double railShare = 0.3; // the rail never takes more of the layout
    static constexpr double maxDraggedChat = 720;
    static constexpr double railStep = 20; // one keyboard step of the rail's resizer
    static constexpr double chatStep = 40; // one keyboard step of the chat's divider
    // A window is wide when its full width is above this.
    static constexpr double wideAbove = 900;

    // `width` is the layout's width; `railWidth` and `chatWidth` the stored ones.
    static PaneWidths paneWidths(double width, double railWidth, double chatWidth);

    // The full width counts the side insets; exactly 900 is narrow.
    static bool isWide(double fullWidth) { return fullWidth > wideAbove; }

    // The width to store while the rail's edge is dragged: the width laid out
    // when the drag began plus the drag's horizontal travel, kept within the
    // rail's bounds.
    static double draggedRail(double start, double translation);
    // One keyboard step from the width as laid out, kept within the bounds.
    static double steppedRail(double laidOut, bool increment);
    // The same for the divider between the chat and the Workspace.
    static double draggedChat(double start, double translation);
    static double steppedChat(double laidOut, bool increment);
    // How a resizer reads its width: whole points, cut rather than rounded.
    static QString widthText(double laidOut);
};

} // namespace ostrel
