import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A card: an optional picture, title, markdown body, label and value fields
// and a web link, with a stripe in its tone's colour.
Item {
    id: card
    required property Themed theme
    required property cardPart part
    required property PaneFont paneFont
    property OstrelStore store
    property LinkRouter router
    readonly property cardLayout layout: MessageRules.card(part, store ? store.hasClient() : false)
    readonly property url pictureAddress: layout.picture ? (store ? store.attachmentURL(layout.image.id) : "") : ""

    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: layout.title

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: card.theme.palette.surface
        clip: true
        Column {
            id: column
            width: parent.width
            Item {
                visible: card.layout.picture
                width: parent.width
                height: 180
                // Loaded through the app's picture cache, never by the QML
                // engine itself; while it loads and when it fails the card's own
                // surface shows in its place.
                RemotePicture {
                    id: cardPicture
                    services: Services
                    store: card.store
                    source: card.pictureAddress
                    maxSide: 1600
                }
                PictureCanvas {
                    objectName: "cardPicture"
                    // Fills the frame, keeping the picture's proportions; its
                    // top corners follow the card's.
                    anchors.fill: parent
                    fillMode: PictureCanvas.PreserveAspectCrop
                    topRadius: 12
                    visible: cardPicture.status === RemotePicture.Ready
                    image: cardPicture.image
                }
                PreviewablePicture {
                    objectName: "cardPictureButton"
                    anchors.fill: parent
                    router: card.router
                    address: card.pictureAddress
                    name: card.layout.image.name
                }
            }
            Item {
                visible: card.layout.pictureRemoved
                width: parent.width
                height: visible ? removed.implicitHeight + 12 : 0
                RemovedFile {
                    id: removed
                    x: 15
                    y: 12
                    theme: card.theme
                    paneFont: card.paneFont
                    file: card.layout.image
                }
            }
            Column {
                objectName: "cardText"
                x: 15
                width: parent.width - 27
                topPadding: 12
                bottomPadding: 12
                spacing: 8
                TextEdit {
                    id: cardTitle
                    visible: card.layout.title !== ""
                    width: parent.width
                    text: card.layout.title
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: card.paneFont.headline
                    font.weight: Font.DemiBold
                    color: card.theme.palette.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    TextMenu {
                        theme: card.theme
                        target: cardTitle
                    }
                }
                Loader {
                    width: parent.width
                    height: item ? item.implicitHeight : 0
                    active: card.layout.body !== ""
                    visible: active
                    sourceComponent: MarkdownView {
                        theme: card.theme
                        paneFont: card.paneFont
                        router: card.router
                        text: card.layout.body
                    }
                }
                Grid {
                    visible: card.layout.fields.length > 0
                    columns: 2
                    columnSpacing: 14
                    rowSpacing: 4
                    Repeater {
                        model: card.layout.fields.length * 2
                        delegate: TextEdit {
                            required property int index
                            readonly property cardField field: card.layout.fields[Math.floor(index / 2)]
                            width: index % 2 === 0 ? implicitWidth : Math.min(implicitWidth, column.width - 140)
                            text: index % 2 === 0 ? field.label : field.value
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: card.paneFont.callout
                            color: index % 2 === 0 ? card.theme.palette.muted : card.theme.palette.ink
                        }
                    }
                }
                MouseArea {
                    objectName: "cardLink"
                    visible: card.layout.link.shown
                    width: linkRow.implicitWidth
                    height: linkRow.implicitHeight
                    cursorShape: Qt.PointingHandCursor
                    Accessible.role: Accessible.Link
                    Accessible.name: card.layout.link.label
                    onClicked: if (card.router) card.router.open(card.layout.link.url, false)
                    Row {
                        id: linkRow
                        spacing: 4
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "arrow.up.right.square"
                            size: 12
                            color: card.theme.palette.accent
                        }
                        Text {
                            text: card.layout.link.label
                            textFormat: Text.PlainText
                            font.pixelSize: card.paneFont.footnote
                            font.weight: Font.Medium
                            color: card.theme.palette.accent
                        }
                    }
                    ToolTipArea {
                        anchors.fill: parent
                        text: card.layout.link.help
                    }
                }
            }
        }
        // The stripe is the leading edge of a card-shaped fill, so its ends
        // follow the card's rounded corners.
        Item {
            objectName: "toneStripe"
            readonly property color color: card.theme.palette[card.layout.tone]
            width: 4
            height: parent.height
            clip: true
            Rectangle {
                width: 2 * frame.radius + parent.width
                height: parent.height
                radius: frame.radius
                color: parent.color
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: card.theme.palette.lineSoft
    }
}
