import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// A picture shown in a message: a click opens it large among the message's
// pictures (with Ctrl, outside the app), a right click offers its menu.
// Both go through the row's link router as the app's own picture link.
MouseArea {
    id: area
    property LinkRouter router
    property url address
    property string name
    readonly property url link: MessageRules.pictureLink(address, name)

    cursorShape: Qt.PointingHandCursor
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    hoverEnabled: true
    PlainToolTip {
        shown: area.containsMouse && area.name !== ""
        text: area.name
    }
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: "Shows the picture large"
    Accessible.onPressAction: open()

    function open() {
        if (router)
            router.open(link, true);
    }
    function openMenu() {
        if (router)
            router.openMenu(link, true);
    }
    onClicked: mouse => {
        if (mouse.button === Qt.RightButton)
            openMenu();
        else
            open();
    }
}
