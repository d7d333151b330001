import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// Asks before an agent's chat is cleared. Open while the window's AppUI names
// the agent; either answer forgets it, and only "Clear chat" clears.
Dialog {
    id: dialog
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null

    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    modal: true
    padding: 20
    title: LayoutRules.clearChatTitle(ui.sheets.clearingName)
    onClosed: ui.sheets.stopClearing()
    Component.onCompleted: follow()

    function follow() {
        if (ui.sheets.clearingId !== "")
            open();
        else
            close();
    }
    Connections {
        target: dialog.ui.sheets
        function onClearingChanged() {
            dialog.follow();
        }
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
    header: ColumnLayout {
        PlainText {
            Layout.fillWidth: true
            text: dialog.title
            wrapMode: Text.Wrap
            padding: 20
            bottomPadding: 0
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
            color: dialog.theme.palette.ink
            Accessible.role: Accessible.Heading
        }
    }
    contentItem: ColumnLayout {
        spacing: 16
        PlainText {
            Layout.fillWidth: true
            text: LayoutRules.clearChatMessage
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.body
            color: dialog.theme.palette.muted
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            PlainButton {
                objectName: "cancelClearButton"
                theme: dialog.theme
                leftPadding: 14
                rightPadding: 14
                text: "Cancel"
                onClicked: dialog.close()
            }
            PlainButton {
                objectName: "confirmClearButton"
                theme: dialog.theme
                leftPadding: 14
                rightPadding: 14
                text: "Clear chat"
                contentItem: Text {
                    text: "Clear chat"
                    font.pixelSize: TextStyle.body
                    color: dialog.theme.palette.danger
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: {
                    const id = dialog.ui.sheets.clearingId;
                    if (dialog.store)
                        dialog.store.agentOps.clearChat(id);
                    dialog.close();
                }
            }
        }
    }
}
