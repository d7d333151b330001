import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The rail's update notice: a capsule that announces a newer app or a newer
// server, opens the update check or the Updates settings when clicked, and
// a cross that dismisses it for that version. Nothing shows, and no room is
// taken, while there is nothing to announce.
Item {
    id: pill
    objectName: "updatePill"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    // The app's Environments; a singleton's type cannot name a property.
    property var environments: null
    property real scale: 1
    readonly property UpdatePillState pillState: UpdatePillState {
        services: Services
        store: pill.store
        environments: pill.environments
        updater: AppUpdater
        ui: pill.ui
    }

    visible: pillState.shown
    implicitHeight: pillState.shown ? capsule.height + 8 : 0

    Rectangle {
        id: capsule
        objectName: "updateCapsule"
        y: 8
        x: 2
        width: pill.width - 4
        height: Math.max(24, main.implicitHeight)
        radius: height / 2
        color: hover.hovered ? pill.theme.palette.hover : pill.theme.palette.accentWash
        border.width: 1
        border.color: Qt.rgba(pill.theme.palette.accent.r, pill.theme.palette.accent.g,
                              pill.theme.palette.accent.b, 0.3)

        HoverHandler {
            id: hover
        }

        AbstractButton {
            id: main
            objectName: "updateOpenButton"
            Accessible.onPressAction: {
                if (enabled)
                    clicked();
            }
            anchors.left: parent.left
            anchors.right: dismiss.left
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 10
            rightPadding: 0
            topPadding: 5
            bottomPadding: 5
            implicitHeight: Math.max(24, implicitContentHeight + topPadding + bottomPadding)
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: pill.pillState.accessibleName
            PlainToolTip {
                shown: parent.hovered
                text: pill.pillState.helpText
            }
            onClicked: pill.pillState.open()

            FocusRing {
                theme: pill.theme
                shown: parent.visualFocus
                controlRadius: 6
            }
            contentItem: Row {
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "arrow.up.circle"
                    size: 13 * pill.scale
                    color: pill.theme.palette.accent
                }
                // An app notice's title is one text.
                Text {
                    objectName: "updateTitle"
                    visible: pill.pillState.forApp
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, main.availableWidth - 6 - 13 * pill.scale)
                    text: pill.pillState.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12 * pill.scale
                    font.weight: Font.Medium
                    color: pill.theme.palette.ink
                }
                // A server notice's title is four pieces that give way in
                // turn as the rail narrows.
                Item {
                    id: serverLabel
                    objectName: "updateServerLabel"
                    visible: !pill.pillState.forApp
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    readonly property var widths: [piece0.implicitWidth, piece1.implicitWidth, piece2.implicitWidth,
                                                   piece3.implicitWidth]
                    readonly property var placed: pill.pillState.placeLabel(widths, width)
                    width: pill.pillState.labelWidth(widths, Math.max(0, main.availableWidth - 6 - 13 * pill.scale))
                    height: Math.max(piece0.implicitHeight, piece3.implicitHeight)

                    Text {
                        id: piece0
                        objectName: "updateWord"
                        readonly property var place: serverLabel.placed[0]
                        visible: place !== undefined && place.shown
                        x: visible ? place.x : -10000
                        width: visible ? place.width : 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Update"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12 * pill.scale
                        font.weight: Font.Medium
                        color: pill.theme.palette.ink
                    }
                    Text {
                        id: piece1
                        objectName: "updateName"
                        readonly property var place: serverLabel.placed[1]
                        visible: place !== undefined && place.shown
                        x: visible ? place.x : -10000
                        width: visible ? place.width : 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: pill.pillState.serverName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12 * pill.scale
                        font.weight: Font.Medium
                        color: pill.theme.palette.ink
                    }
                    Text {
                        id: piece2
                        objectName: "updateDot"
                        readonly property var place: serverLabel.placed[2]
                        visible: place !== undefined && place.shown
                        x: visible ? place.x : -10000
                        width: visible ? place.width : 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: "·"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12 * pill.scale
                        font.weight: Font.Medium
                        color: pill.theme.palette.ink
                    }
                    Text {
                        id: piece3
                        objectName: "updateVersion"
                        readonly property var place: serverLabel.placed[3]
                        visible: place !== undefined && place.shown
                        x: visible ? place.x : -10000
                        width: visible ? place.width : 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: pill.pillState.versionText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12 * pill.scale
                        font.weight: Font.Medium
                        color: pill.theme.palette.ink
                    }
                }
            }
        }

        AbstractButton {
            id: dismiss
            objectName: "updateDismissButton"
            Accessible.onPressAction: {
                if (enabled)
                    clicked();
            }
            anchors.right: parent.right
            anchors.rightMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: "Dismiss update notice"
            PlainToolTip {
                shown: parent.hovered
                text: "Dismiss update notice"
            }
            onClicked: pill.pillState.dismiss()
            FocusRing {
                theme: pill.theme
                shown: parent.visualFocus
                controlRadius: 6
            }
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "xmark"
                    size: 10 * pill.scale
                    color: pill.theme.palette.muted
                }
            }
            background: Item {}
        }
    }
}
