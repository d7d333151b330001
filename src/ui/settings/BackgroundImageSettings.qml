import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Background section's row: a thumbnail of the stored picture (or "No
// image"), Choose or Replace, and Remove. Failures are the background
// setting's problems, which the page's status line shows.
RowLayout {
    id: row
    objectName: "backgroundImageSettings"
    required property Themed theme
    required property OstrelStore store
    readonly property BackgroundImageModel logic: background

    Layout.fillWidth: true
    spacing: 8

    BackgroundImageModel {
        id: background
        services: Services
        store: row.store
        onOwnChooserNeeded: {
            if (dialogGuard.canOpen())
                pictureDialog.open();
            else
                background.chooserFailed();
        }
    }
    FileDialogGuard {
        id: dialogGuard
    }

    Item {
        objectName: "thumbnail"
        visible: background.thumbnail.toString() !== ""
        implicitWidth: 64
        implicitHeight: 40
        Accessible.ignored: true
        Rectangle {
            anchors.fill: parent
            radius: 6
            clip: true
            color: "transparent"
            layer.enabled: true
            RemotePicture {
                id: thumbnail
                services: Services
                store: row.store
                source: background.thumbnail
                maxSide: 256
            }
            PictureCanvas {
                anchors.fill: parent
                image: thumbnail.image
                fillMode: PictureCanvas.PreserveAspectCrop
                visible: thumbnail.status === RemotePicture.Ready
            }
        }
    }
    PlainText {
        objectName: "noImage"
        visible: background.thumbnail.toString() === ""
        text: "No image"
        font.pixelSize: TextStyle.body
        color: row.theme.palette.muted
    }
    Spinner {
        visible: background.reading
        size: 12
        color: row.theme.palette.muted
        track: row.theme.palette.lineSoft
        Accessible.ignored: true
    }
    Item {
        Layout.fillWidth: true
    }
    BorderlessButton {
        objectName: "chooseImage"
        theme: row.theme
        text: background.chooseText
        enabled: !background.reading
        onClicked: background.choose()
    }
    BorderlessButton {
        objectName: "removeImage"
        visible: background.hasImage
        theme: row.theme
        text: "Remove"
        onClicked: background.remove()
    }

    FileDialog {
        id: pictureDialog
        objectName: "pictureDialog"
        title: "Choose image"
        fileMode: FileDialog.OpenFile
        currentFolder: pictureDialogLook.startFolder(background.picturesFolder())
        nameFilters: ["Pictures (*.png *.jpg *.jpeg *.gif *.webp)"]
        onAccepted: background.importFile(selectedFile)
    }
    OwnFileDialog {
        id: pictureDialogLook
        dialog: pictureDialog
        theme: row.theme
    }
}
