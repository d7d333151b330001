import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The pop-up picker of the settings pages over a list of texts. What it
// shows follows `currentIndex` (the store's value), never its own choice; a
// choice is reported by `activated(index)`. An index outside the list shows
// nothing chosen.
ComboBox {
    id: picker
    required property Themed theme
    property var entries: []
    property string name
    // An optional font family per entry, to draw each in its own design.
    property var families: []

    implicitWidth: 170
    model: entries
    displayText: currentIndex >= 0 && currentIndex < entries.length ? entries[currentIndex] : ""
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.ComboBox
    Accessible.name: name
    Accessible.description: displayText

    contentItem: Text {
        leftPadding: 8
        text: picker.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: TextStyle.body
        font.family: picker.currentIndex >= 0 && picker.currentIndex < picker.families.length
                     && picker.families[picker.currentIndex] !== "" ? picker.families[picker.currentIndex]
                                                                     : Qt.application.font.family
        color: picker.theme.palette.ink
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 7
        color: picker.theme.palette.surface
        border.width: 1
        border.color: picker.theme.palette.line
        FocusRing {
            theme: picker.theme
            shown: picker.visualFocus
            gap: 0
            controlRadius: 7
        }
    }
    delegate: ItemDelegate {
        id: entry
        required property string modelData
        required property int index
        width: picker.width
        highlighted: picker.highlightedIndex === index
        Accessible.name: modelData
        contentItem: Text {
            text: entry.modelData
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.body
            font.family: entry.index < picker.families.length && picker.families[entry.index] !== ""
                         ? picker.families[entry.index] : Qt.application.font.family
            color: picker.theme.palette.ink
        }
        background: Rectangle {
            color: entry.highlighted ? picker.theme.palette.hover : picker.theme.palette.panel
        }
    }
    popup.background: Rectangle {
        color: picker.theme.palette.panel
        border.width: 1
        border.color: picker.theme.palette.line
        radius: 6
    }
}
