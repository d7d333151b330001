import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A message's files: pictures as thumbnails, other files as chips with their
// size, removed files as placeholders. Files show only when the store can
// build their addresses.
Column {
    id: list
    required property Themed theme
    property var attachments: []
    property OstrelStore store
    property LinkRouter router
    property bool trailing: true
    property string caption
    required property PaneFont paneFont

    spacing: 6

    Repeater {
        model: list.attachments
        delegate: Loader {
            id: entry
            required property fileAttachment modelData
            readonly property int kind: MessageRules.attachmentEntry(modelData, list.store ? list.store.hasClient() : false)
            readonly property url address: list.store ? list.store.attachmentURL(modelData.id) : ""
            anchors.right: list.trailing ? list.right : undefined
            sourceComponent: kind === MessageRules.AttachmentEntry.Removed ? removedFile
                           : kind === MessageRules.AttachmentEntry.Picture ? thumbnail
                           : kind === MessageRules.AttachmentEntry.File ? chip : null

            Component {
                id: removedFile
                RemovedFile {
                    theme: list.theme
                    paneFont: list.paneFont
                    file: entry.modelData
                }
            }
            Component {
                id: thumbnail
                PreviewablePicture {
                    id: thumb
                    objectName: "thumbnail"
                    readonly property alias picture: thumbPicture
                    readonly property bool ready: thumbPicture.status === RemotePicture.Ready
                    implicitWidth: ready ? Math.min(240, thumbPicture.size.width * Math.min(1, 200 / Math.max(1, thumbPicture.size.height))) : 160
                    implicitHeight: ready ? Math.min(200, thumbPicture.size.height * Math.min(1, 240 / Math.max(1, thumbPicture.size.width))) : 110
                    router: list.router
                    address: entry.address
                    name: entry.modelData.name
                    // Loaded through the app's picture cache, never by the QML engine itself.
                    RemotePicture {
                        id: thumbPicture
                        services: Services
                        store: list.store
                        source: entry.address
                        // Twice the thumbnail's largest side, for dense screens.
                        maxSide: 480
                    }
                    // The box stays while the picture loads and when it fails.
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: list.theme.palette.surface
                        visible: !thumb.ready
                    }
                    PictureCanvas {
                        objectName: "thumbnailPicture"
                        anchors.fill: parent
                        visible: thumb.ready
                        image: thumbPicture.image
                        topRadius: 12
                        bottomRadius: 12
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: "transparent"
                        border.width: 1
                        border.color: list.theme.palette.lineSoft
                    }
                }
            }
            Component {
                id: chip
                MouseArea {
                    objectName: "fileChip"
                    implicitWidth: chipRow.implicitWidth + 24
                    implicitHeight: chipRow.implicitHeight + 16
                    cursorShape: Qt.PointingHandCursor
                    Accessible.role: Accessible.Link
                    Accessible.name: entry.modelData.name + ", " + size.text
                    onClicked: if (list.router) list.router.open(entry.address, true)
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: list.theme.palette.surface
                        border.width: 1
                        border.color: list.theme.palette.line
                    }
                    Row {
                        id: chipRow
                        x: 12
                        y: 8
                        spacing: 8
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "doc.text"
                            size: 13
                            color: list.theme.palette.ink
                        }
                        Text {
                            width: Math.min(implicitWidth, 260)
                            text: entry.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: list.paneFont.footnote
                            color: list.theme.palette.ink
                        }
                        Text {
                            id: size
                            text: MessageRules.sizeText(entry.modelData.size)
                            textFormat: Text.PlainText
                            font.pixelSize: list.paneFont.footnote
                            color: list.theme.palette.muted
                        }
                    }
                }
            }
        }
    }
}
