import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel.Ui

// A sheet: a modal panel over the window. A press anywhere in the window
// outside it closes it, unless a sheet presented from it is open; a sheet
// presented from another one (`nested`) closes only through its own controls
// or Escape. The app closes every open sheet before it quits.
Popup {
    id: sheet
    required property Themed theme
    property bool nested: false

    modal: true
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    padding: 20
    closePolicy: nested ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 12
        color: sheet.theme.palette.panel
        border.width: 1
        border.color: sheet.theme.palette.line
    }
    FocusReturn {
        popup: sheet
    }
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, sheet.theme.dark ? 0.45 : 0.25)
    }
}
