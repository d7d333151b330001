import QtQuick
import Ostrel.Core
import Ostrel.Ui

// While an update check the user asked for runs: a card at the window's top
// with the step it is at, which version comes in place of which, and, while
// the package comes, a bar of how much has come; a failure's sentence stays
// with a button that dismisses it. Nothing shows while there is nothing to
// say.
Item {
    id: banner
    objectName: "updateProgress"
    required property Themed theme
    property bool shown: false
    property string text
    // 0 to 1 while the package comes; -1 when there is no measure.
    property real fraction: -1
    property bool failed: false
    // "Ostrel 1.5, replacing 1.4 on this computer (Office)"; empty: no line.
    property string versions
    signal dismissed()

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: 12
    z: 10
    width: Math.min(420, parent ? parent.width - 32 : 420)
    height: card.height
    visible: shown

    CardShadow {
        card: card
        blur: 10
        offsetY: 4
        cornerRadius: 10
    }
    Rectangle {
        id: card
        objectName: "updateProgressCard"
        width: parent.width
        height: column.implicitHeight + 20
        radius: 10
        color: banner.theme.palette.surface
        border.width: 1
        border.color: banner.theme.palette.line
        Accessible.role: banner.failed ? Accessible.AlertMessage : Accessible.ProgressBar
        Accessible.name: banner.text
        Accessible.description: banner.versions

        Column {
            id: column
            x: 14
            y: 10
            width: card.width - 28
            spacing: 8
            Row {
                width: parent.width
                spacing: 8
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !banner.failed
                    size: 14
                    color: banner.theme.palette.accent
                    track: banner.theme.palette.line
                }
                Text {
                    objectName: "updateProgressText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (banner.failed ? dismiss.width : 22) - 8
                    text: banner.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: banner.failed ? banner.theme.palette.danger : banner.theme.palette.ink
                }
                IconButton {
                    id: dismiss
                    objectName: "updateProgressDismiss"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: banner.failed
                    theme: banner.theme
                    systemImage: "xmark"
                    label: "Dismiss"
                    size: 22
                    iconSize: 10
                    onClicked: banner.dismissed()
                }
            }
            Text {
                objectName: "updateProgressVersions"
                visible: banner.versions !== "" && !banner.failed
                width: parent.width
                text: banner.versions
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: banner.theme.palette.muted
            }
            // How much of the package has come.
            Rectangle {
                objectName: "updateProgressBar"
                visible: banner.fraction >= 0 && !banner.failed
                width: parent.width
                height: 4
                radius: 2
                color: banner.theme.palette.lineSoft
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, banner.fraction))
                    height: parent.height
                    radius: 2
                    color: banner.theme.palette.accent
                }
            }
        }
    }
}
