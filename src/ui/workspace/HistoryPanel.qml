import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrel.Core
import Ostrel.Ui

// The Workspace's versions, newest first: each row opens to the files it
// changed, its diff and, for older versions, a restore after the user
// confirms. Loads when shown and whenever a newer version is heard of.
Item {
    id: panel
    objectName: "historyPanel"
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    readonly property HistoryPanelState history: HistoryPanelState {
        store: panel.store
        ui: panel.ui
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.history.versions
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }
        header: Column {
            x: 14
            width: list.width - 28
            topPadding: 14

            Notice {
                objectName: "historyError"
                visible: panel.history.error !== ""
                width: parent.width
                theme: panel.theme
                text: panel.history.error
            }
            Item {
                visible: panel.history.error !== ""
                width: 1
                height: 10
            }
            PlainText {
                width: parent.width
                text: panel.history.introText
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.footnote
                color: panel.theme.palette.muted
            }
            Item {
                width: 1
                height: 10
            }
            Item {
                visible: !panel.history.loaded && panel.history.error === ""
                width: parent.width
                height: 40
                Spinner {
                    objectName: "historySpinner"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 20
                    size: 20
                    color: panel.theme.palette.muted
                    track: panel.theme.palette.line
                }
            }
        }
        footer: Item {
            width: 1
            height: 14
        }
        delegate: VersionRow {
            x: 14
            width: list.width - 28
            theme: panel.theme
            history: panel.history
        }
    }

    Connections {
        target: panel.history
        function onScrollToRow(row) {
            list.positionViewAtIndex(row, ListView.Beginning);
        }
    }

    Dialog {
        id: confirm
        objectName: "restoreDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 40 : 420)
        modal: true
        padding: 20
        onClosed: panel.history.dismissRestore()

        background: Rectangle {
            radius: 12
            color: panel.theme.palette.panel
            border.width: 1
            border.color: panel.theme.palette.line
        }
        contentItem: ColumnLayout {
            spacing: 12
            PlainText {
                Layout.fillWidth: true
                text: panel.history.confirmTitle
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                color: panel.theme.palette.ink
                Accessible.role: Accessible.Heading
            }
            PlainText {
                Layout.fillWidth: true
                text: panel.history.confirmMessage
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: panel.theme.palette.muted
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                PlainButton {
                    objectName: "restoreCancel"
                    theme: panel.theme
                    leftPadding: 14
                    rightPadding: 14
                    text: "Cancel"
                    Accessible.name: text
                    onClicked: confirm.close()
                }
                PrimaryButton {
                    objectName: "restoreConfirm"
                    theme: panel.theme
                    leftPadding: 14
                    rightPadding: 14
                    text: panel.history.restoreAction
                    Accessible.name: text
                    onClicked: panel.history.confirmRestore()
                }
            }
        }
    }

    Connections {
        target: panel.history
        function onRestoringChanged() {
            if (panel.history.restoring)
                confirm.open();
            else
                confirm.close();
        }
    }

    DiffSheet {
        objectName: "diffSheet"
        theme: panel.theme
        store: panel.store
        history: panel.history
    }

    // The diff sheet closes before the app quits.
    ClosesBeforeQuitting {
        services: Services
        close: function () {
            panel.history.closeViewing();
        }
    }
}
