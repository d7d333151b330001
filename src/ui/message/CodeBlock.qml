import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// Code as written, in a framed box with its label and "Copy code". Long lines
// wrap, or scroll sideways when the user turned wrapping off; only then is
// the code in a scrolling area. The chat search's matches are marked in it.
Rectangle {
    id: block
    required property Themed theme
    required property PaneFont paneFont
    property string label: "Code"
    property string code
    property bool wraps: theme.wrapCode
    // The chat search's query, marked wherever it occurs in the code.
    property string highlight

    implicitWidth: Math.max(header.implicitWidth, drawn.implicitWidth + 24)
    implicitHeight: header.height + drawn.height + 10
    radius: 10
    color: theme.palette.surface
    border.width: 1
    border.color: theme.palette.lineSoft
    Accessible.role: Accessible.Grouping
    Accessible.name: label

    Item {
        id: header
        width: parent.width
        height: copy.height
        implicitWidth: labelText.implicitWidth + copy.width + 24
        Text {
            id: labelText
            objectName: "codeLabel"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 12 - copy.width - 12
            text: block.label
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: block.paneFont.caption
            color: block.theme.palette.muted
        }
        CopyButton {
            id: copy
            objectName: "copyCode"
            anchors.right: parent.right
            anchors.rightMargin: 4
            theme: block.theme
            text: block.code
            label: "Copy code"
        }
    }
    // The code, drawn until the user reaches for it (the pointer comes over
    // it, a screen reader reads it); then the selectable text with its text
    // menu is put in its place, for good.
    ParagraphText {
        id: drawn
        objectName: "codeDrawn"
        // In the frame while it wraps; in the scrolling area while not.
        parent: block.wraps || !scroller.item ? block : scroller.item.contentItem
        x: block.wraps ? 12 : 0
        y: block.wraps ? header.height : 0
        width: block.wraps ? block.width - 24 : implicitWidth
        plain: true
        markdown: block.code
        wraps: block.wraps
        natural: true
        highlight: block.highlight
        font.family: "monospace"
        font.pixelSize: block.paneFont.callout
        theme: block.theme
        Accessible.role: Accessible.StaticText
        Accessible.name: block.code
        Accessible.ignored: textItem !== null
        onTextWanted: textItem = codeEdit.createObject(drawn)
    }
    Component {
        id: codeEdit
        TextEdit {
            id: codeText
            objectName: "codeText"
            readonly property InlineTextFormatter formatter: codeFormatter
            width: drawn.width
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: block.wraps ? TextEdit.Wrap : TextEdit.NoWrap
            font: drawn.font
            color: block.theme.palette.ink
            selectionColor: ControlLooks.selection(block.theme.palette)
            selectedTextColor: block.theme.palette.ink
            // The code as written, with the search's marks.
            InlineTextFormatter {
                id: codeFormatter
                document: codeText.textDocument
                plain: true
                markdown: block.code
                highlight: block.highlight
            }
            TextMenu {
                theme: block.theme
                target: codeText
            }
        }
    }
    Loader {
        id: scroller
        active: !block.wraps
        y: header.height
        x: 12
        width: parent.width - 24
        height: drawn.height
        sourceComponent: Flickable {
            contentWidth: drawn.implicitWidth
            contentHeight: drawn.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
        }
    }
}
