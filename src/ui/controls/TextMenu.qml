import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The menu a right click on read-only text opens, as text views on the
// desktop offer it: "Copy" the selection and "Select All". Placed inside the
// text item it serves; left clicks and drags pass through to the text. The
// menu is made on the first right click, so a long chat pays for none.
Item {
    id: area
    objectName: "textMenuArea"
    required property Themed theme
    // The TextEdit whose selection the menu acts on.
    required property Item target
    readonly property PlainMenu menu: loader.item

    anchors.fill: parent

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            loader.active = true;
            loader.item.popup(area, eventPoint.position.x, eventPoint.position.y);
        }
    }

    Loader {
        id: loader
        active: false
        sourceComponent: PlainMenu {
            objectName: "textMenu"
            margins: 8
            background: Rectangle {
                implicitWidth: 180
                radius: 8
                color: area.theme.palette.panel
                border.width: 1
                border.color: area.theme.palette.line
            }
            PlainMenuItem {
                objectName: "copyTextItem"
                text: "Copy"
                enabled: area.target.selectedText !== ""
                font.pixelSize: TextStyle.body
                textColor: area.theme.palette.ink
                onTriggered: area.target.copy()
            }
            PlainMenuItem {
                objectName: "selectAllTextItem"
                text: "Select All"
                font.pixelSize: TextStyle.body
                textColor: area.theme.palette.ink
                onTriggered: area.target.selectAll()
            }
        }
    }
}
