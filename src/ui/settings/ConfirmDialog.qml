import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// A confirmation with a visible title, a sentence on what is lost and what
// stays, Cancel and one action. Shown while `shown` is true; however it
// closes without the action, `dismissed` is sent.
Dialog {
    id: dialog
    required property Themed theme
    property bool shown: false
    property string message
    property string action
    property bool destructive: true
    readonly property alias actionButton: actionButton
    readonly property alias cancelButton: cancelButton
    signal confirmed()
    signal dismissed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape
    property bool acting: false

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: {
        if (!acting)
            dismissed();
        acting = false;
    }

    FocusReturn {
        popup: dialog
    }
    background: Rectangle {
        radius: 12
        color: dialog.theme.palette.panel
        border.width: 1
        border.color: dialog.theme.palette.line
    }
    // Wrapping texts sit in layouts, whose implicit heights settle at polish time.
    header: ColumnLayout {
        Text {
            objectName: "confirmTitle"
            Layout.fillWidth: true
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            padding: 20
            bottomPadding: 0
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
            color: dialog.theme.palette.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    contentItem: ColumnLayout {
        PlainText {
            objectName: "confirmMessage"
            Layout.fillWidth: true
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.body
            color: dialog.theme.palette.muted
        }
    }
    footer: RowLayout {
        spacing: 10
        Item {
            Layout.fillWidth: true
        }
        PlainButton {
            id: cancelButton
            objectName: "confirmCancel"
            Layout.bottomMargin: 20
            theme: dialog.theme
            text: "Cancel"
            leftPadding: 14
            rightPadding: 14
            Accessible.name: text
            onClicked: dialog.close()
        }
        PlainButton {
            id: actionButton
            objectName: "confirmAction"
            Layout.bottomMargin: 20
            Layout.rightMargin: 20
            theme: dialog.theme
            text: dialog.action
            leftPadding: 14
            rightPadding: 14
            Accessible.name: text
            contentItem: Text {
                text: dialog.action
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.body
                color: dialog.destructive ? dialog.theme.palette.danger : dialog.theme.palette.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                dialog.acting = true;
                dialog.close();
                dialog.confirmed();
            }
        }
    }
}
