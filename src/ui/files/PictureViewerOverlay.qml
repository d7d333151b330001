import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Ostrel.Core
import Ostrel.Ui

// The picture viewer over the whole window while the window's gallery is
// set: title, place and actions on top, the picture fitted and zoomable in
// the middle with the side buttons, the caption below. Everything it decides
// comes from PictureViewer.
FocusScope {
    id: overlay
    objectName: "pictureViewer"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store
    readonly property PictureViewer viewer: viewer
    readonly property var palette: theme.palette
    // The room the fitted picture has.
    readonly property real stageWidth: Math.max(1, area.width - 48)
    readonly property real stageHeight: Math.max(1, area.height - 24)
    readonly property real fitFactor: viewer.loaded && viewer.imageSize.width > 0 && viewer.imageSize.height > 0
        ? Math.min(1, stageWidth / viewer.imageSize.width, stageHeight / viewer.imageSize.height) : 1
    readonly property real shownWidth: viewer.loaded ? viewer.imageSize.width * fitFactor * viewer.zoom : 0
    readonly property real shownHeight: viewer.loaded ? viewer.imageSize.height * fitFactor * viewer.zoom : 0

    visible: viewer.showing
    focus: visible
    Accessible.role: Accessible.Dialog
    Accessible.name: "Picture preview"
    onVisibleChanged: if (visible) forceActiveFocus()
    Keys.onPressed: event => {
        event.accepted = viewer.handleKey(event.key, event.text, (event.modifiers & Qt.ControlModifier) !== 0)
    }

    PictureViewer {
        id: viewer
        services: Services
        ui: overlay.ui
        store: overlay.store
        // No desktop chooser answered: Qt's own dialog, where it can load.
        onOwnSaveDialogNeeded: {
            if (dialogGuard.canOpen())
                saveDialog.open();
            else
                viewer.saveDialogFailed();
        }
    }
    FileDialogGuard {
        id: dialogGuard
        objectName: "dialogGuard"
    }

    // The backdrop: a click on it closes the viewer.
    Rectangle {
        anchors.fill: parent
        color: overlay.palette.bg
        // Nothing blurs what lies beneath here, so the cover is whole: the
        // chat's text never shows through around the picture.
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            onClicked: viewer.close()
        }
    }

    Column {
        anchors.fill: parent

        // Top bar.
        Item {
            id: bar
            width: parent.width
            height: 52
            Row {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 8
                anchors.bottomMargin: 4
                spacing: 10

                Item {
                    width: 64
                    height: 1
                }
                Column {
                    id: titleBlock
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 64 - toolbar.width - 20
                    spacing: 1
                    Text {
                        objectName: "pictureTitle"
                        width: parent.width
                        text: viewer.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: overlay.palette.ink
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "pictureCounter"
                        visible: viewer.counterText !== ""
                        text: viewer.counterText
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: overlay.palette.muted
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Rectangle {
                    id: toolbar
                    anchors.verticalCenter: parent.verticalCenter
                    width: tools.implicitWidth + 6
                    height: tools.implicitHeight + 6
                    radius: height / 2
                    color: overlay.palette.panel
                    border.color: overlay.palette.line
                    border.width: 1
                    Row {
                        id: tools
                        anchors.centerIn: parent
                        spacing: 2
                        Repeater {
                            model: viewer.toolbar
                            delegate: Loader {
                                required property var modelData
                                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                sourceComponent: modelData.type === "divider" ? dividerComponent : barButtonComponent
                                onLoaded: item.entry = modelData
                            }
                        }
                    }
                }
            }
        }

        // The picture area.
        Item {
            id: area
            objectName: "pictureArea"
            width: parent.width
            height: parent.height - bar.height - captionBox.height
            clip: true

            Flickable {
                id: flick
                anchors.fill: parent
                visible: viewer.loaded
                interactive: viewer.zoomedIn
                contentWidth: Math.max(width, overlay.shownWidth)
                contentHeight: Math.max(height, overlay.shownHeight)
                boundsBehavior: Flickable.StopAtBounds
                onContentWidthChanged: contentX = Math.max(0, (contentWidth - width) / 2)
                onContentHeightChanged: contentY = Math.max(0, (contentHeight - height) / 2)
                // A click beside the picture closes the viewer.
                MouseArea {
                    width: flick.contentWidth
                    height: flick.contentHeight
                    onClicked: viewer.close()
                }
                PictureCanvas {
                    id: canvas
                    objectName: "pictureCanvas"
                    x: (flick.contentWidth - width) / 2
                    y: (flick.contentHeight - height) / 2
                    width: overlay.shownWidth
                    height: overlay.shownHeight
                    image: viewer.image
                    fine: viewer.zoom <= 2
                    Accessible.role: Accessible.Graphic
                    Accessible.name: viewer.name !== "" ? viewer.name : "Picture"
                    MouseArea {
                        anchors.fill: parent
                        onDoubleClicked: viewer.toggleZoom(overlay.stageWidth, overlay.stageHeight)
                    }
                }
            }
            PinchHandler {
                target: null
                onActiveScaleChanged: if (active) viewer.pinchChanged(activeScale)
                onActiveChanged: if (!active) viewer.pinchEnded()
            }

            // Loading, or the picture cannot be shown.
            MouseArea {
                anchors.fill: parent
                visible: !viewer.loaded
                onClicked: viewer.close()
                BusyIndicator {
                    objectName: "pictureSpinner"
                    anchors.centerIn: parent
                    running: !viewer.loaded && !viewer.gone && overlay.visible
                    visible: running
                    Accessible.name: "Loading picture"
                }
                Column {
                    objectName: "pictureUnavailable"
                    anchors.centerIn: parent
                    visible: !viewer.loaded && viewer.gone
                    spacing: 12
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        symbol: "photo"
                        size: 28
                        color: overlay.palette.muted
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: viewer.unavailableText
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 13
                        color: overlay.palette.muted
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    ChipButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: viewer.unavailableButton !== ""
                        theme: overlay.theme
                        text: viewer.unavailableButton
                        onClicked: viewer.openOutside()
                    }
                }
            }

            SideButton {
                objectName: "previousPicture"
                anchors.left: parent.left
                anchors.leftMargin: 14
                visible: viewer.showsSideButtons(overlay.stageWidth) && viewer.hasPrevious
                symbol: "chevron.left"
                help: "Previous picture (←)"
                name: "Previous picture"
                onClicked: viewer.step(-1)
            }
            SideButton {
                objectName: "nextPicture"
                anchors.right: parent.right
                anchors.rightMargin: 14
                visible: viewer.showsSideButtons(overlay.stageWidth) && viewer.hasNext
                symbol: "chevron.right"
                help: "Next picture (→)"
                name: "Next picture"
                onClicked: viewer.step(1)
            }
        }

        // The caption.
        Item {
            id: captionBox
            width: parent.width
            height: viewer.caption !== "" ? captionText.height + 18 : 0
            Text {
                id: captionText
                objectName: "pictureCaption"
                x: 24
                y: 2
                width: parent.width - 48
                visible: viewer.caption !== ""
                text: viewer.caption
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 13
                color: overlay.palette.muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // While a save is being written: the user waits for it here.
    Rectangle {
        objectName: "pictureSaving"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // Above the caption, which it would hide.
        anchors.bottomMargin: captionBox.height + 12
        visible: viewer.saving
        width: savingRow.implicitWidth + 28
        height: savingRow.implicitHeight + 16
        radius: height / 2
        color: overlay.palette.surface
        border.width: 1
        border.color: overlay.palette.line
        Accessible.role: Accessible.StaticText
        Accessible.name: savingText.text
        Row {
            id: savingRow
            anchors.centerIn: parent
            spacing: 8
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                color: overlay.palette.muted
                track: overlay.palette.line
            }
            PlainText {
                id: savingText
                anchors.verticalCenter: parent.verticalCenter
                text: "Saving…"
                font.pixelSize: 13
                color: overlay.palette.muted
            }
        }
    }

    // The save problem, when the last save failed.
    Rectangle {
        objectName: "saveProblem"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // Above the caption, which it would hide.
        anchors.bottomMargin: captionBox.height + 12
        visible: viewer.saveProblem !== ""
        width: problemText.implicitWidth + 28
        height: problemText.implicitHeight + 16
        radius: height / 2
        color: overlay.palette.dangerWash
        Accessible.role: Accessible.AlertMessage
        Accessible.name: problemText.text
        PlainText {
            id: problemText
            anchors.centerIn: parent
            text: viewer.saveProblem
            font.pixelSize: 13
            color: overlay.palette.danger
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: "Save"
        acceptLabel: "Save"
        fileMode: FileDialog.SaveFile
        currentFolder: saveDialogLook.startFolder(viewer.saveFolder)
        selectedFile: saveDialogLook.startFolder(viewer.saveFolder) + "/" + encodeURIComponent(viewer.saveName)
        onAccepted: viewer.saveTo(selectedFile)
    }
    OwnFileDialog {
        id: saveDialogLook
        dialog: saveDialog
        theme: overlay.theme
    }

    function runTool(id) {
        if (id === "zoom")
            viewer.toggleZoom(overlay.stageWidth, overlay.stageHeight)
        else if (id === "open")
            viewer.openOutside()
        else if (id === "reveal")
            viewer.reveal()
        else if (id === "save")
            viewer.chooseSaveFile()
        else if (id === "copy")
            viewer.copyPicture()
        else if (id === "close")
            viewer.close()
    }

    Component {
        id: dividerComponent
        Item {
            property var entry
            width: 7
            height: 16
            Rectangle {
                anchors.centerIn: parent
                width: 1
                height: 16
                color: overlay.palette.line
            }
        }
    }
    Component {
        id: barButtonComponent
        Button {
            id: barButton
            Accessible.onPressAction: {
                if (enabled)
                    clicked();
            }
            property var entry: ({})
            objectName: "tool-" + (entry.id || "")
            width: 30
            height: 28
            padding: 0
            enabled: entry.enabled !== false
            opacity: enabled ? 1 : ControlLooks.disabledOpacityFor(overlay.palette, overlay.palette.ink, Qt.rgba(0, 0, 0, 0))
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.Button
            Accessible.name: entry.text || ""
            PlainToolTip {
                shown: parent.hovered
                text: entry.text || ""
            }
            background: Rectangle {
                radius: 8
                color: barButton.hovered ? overlay.palette.hover : "transparent"
            }
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: barButton.entry.symbol || ""
                    size: 15
                    color: overlay.palette.ink
                }
            }
            onClicked: overlay.runTool(entry.id)
        }
    }

    component SideButton: Button {
        id: side
        Accessible.onPressAction: {
            if (enabled)
                clicked();
        }
        property string symbol
        property string help
        property string name
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: name
        PlainToolTip {
            shown: parent.hovered
            text: side.help
        }
        background: Rectangle {
            radius: 18
            color: overlay.palette.panel
            border.color: overlay.palette.line
            border.width: 1
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: side.symbol
                size: 15
                color: overlay.palette.ink
            }
        }
    }
}
