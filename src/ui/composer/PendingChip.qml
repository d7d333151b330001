import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// One attached file: a picture's square thumbnail (a click shows it large)
// or the file's name and size; a spinner over it while it uploads, and a
// remove button at its corner that works at any time.
Item {
    id: chip
    required property Themed theme
    required property PaneFont paneFont
    required property pendingFile file
    required property string thumbnail
    required property string sizeText
    readonly property bool picture: thumbnail !== ""
    signal open()
    signal remove()

    objectName: "pendingChip"
    implicitWidth: picture ? 56 : fileFace.implicitWidth
    implicitHeight: 56
    Accessible.role: Accessible.Grouping
    Accessible.name: file.name

    Button {
        id: pictureFace
        objectName: "pictureFace"
        Accessible.onPressAction: {
            if (enabled)
                clicked();
        }
        focusPolicy: Qt.TabFocus
        visible: chip.picture
        anchors.fill: parent
        padding: 0
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: chip.file.name
        Accessible.description: "Shows the picture large"
        PlainToolTip {
            shown: parent.hovered
            text: chip.file.name
        }
        FocusRing {
            theme: chip.theme
            shown: parent.visualFocus
            controlRadius: 10
        }
        background: Item {}
        contentItem: Image {
            source: chip.thumbnail
            fillMode: Image.PreserveAspectCrop
            smooth: true
        }
        Keys.onReturnPressed: chip.open()
        onClicked: chip.open()
    }
    Rectangle {
        id: fileFace
        objectName: "fileFace"
        visible: !chip.picture
        anchors.fill: parent
        implicitWidth: fileRow.implicitWidth + 20
        radius: 10
        color: chip.theme.palette.panel
        Accessible.role: Accessible.StaticText
        Accessible.name: chip.file.name + ", " + chip.sizeText

        Row {
            id: fileRow
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "doc.text"
                size: nameText.font.pixelSize + 2
                color: chip.theme.palette.ink
            }
            Text {
                id: nameText
                objectName: "fileName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 140)
                text: chip.file.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pixelSize: chip.paneFont.footnote
                color: chip.theme.palette.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.sizeText
                textFormat: Text.PlainText
                font.pixelSize: nameText.font.pixelSize
                color: chip.theme.palette.muted
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: chip.theme.palette.line
    }
    Rectangle {
        objectName: "uploading"
        anchors.fill: parent
        visible: !chip.file.ready
        radius: 10
        color: Qt.rgba(chip.theme.palette.surface.r, chip.theme.palette.surface.g, chip.theme.palette.surface.b, 0.7)
        Accessible.role: Accessible.Indicator
        Accessible.name: "Uploading " + chip.file.name
        Spinner {
            anchors.centerIn: parent
            size: 16
            color: chip.theme.palette.muted
            track: chip.theme.palette.lineSoft
        }
    }
    Button {
        objectName: "removeFileButton"
        Accessible.onPressAction: {
            if (enabled)
                clicked();
        }
        focusPolicy: Qt.TabFocus
        x: chip.width - width + 6
        y: -6
        width: 18
        height: 18
        padding: 0
        Accessible.role: Accessible.Button
        Accessible.name: "Remove " + chip.file.name
        FocusRing {
            theme: chip.theme
            shown: parent.visualFocus
            controlRadius: 9
        }
        background: Rectangle {
            radius: 9
            color: chip.theme.palette.accent
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: "xmark"
                size: 9
                color: chip.theme.palette.accentInk
            }
        }
        onClicked: chip.remove()
    }
}
