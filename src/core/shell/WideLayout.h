#pragma once
// WideLayout: the widths of the wide layout's agent rail and chat, from the
// widths the user last chose and the width of the layout. The Workspace takes
// what is left after the chat and the divider.
//
// Pure functions, any thread. The stored widths are never changed here: a
// width saved outside the bounds is only bounded when it is used.

#include <QObject>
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

    // `width` is the layout's width; `railWidth` and `chatWidth` the stored ones.
    static PaneWidths paneWidths(double width, double railWidth, double chatWidth);
};

} // namespace ostrel
