pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// What the server on this computer is doing while its environment has no
// state yet, with the step that helps. The rows follow the notice's state.
ColumnLayout {
    id: view
    objectName: "localServerNotice"
    required property Themed theme
    required property ScreenState screenState
    required property LocalServerControl server
    // Tests keep the watch from running against the fake.
    property bool watching: true
    readonly property LocalServerNotice notice: LocalServerNotice {
        server: view.server
        state: view.screenState
    }

    spacing: 14
    Component.onCompleted: if (watching) notice.start()

    Spinner {
        Layout.alignment: Qt.AlignHCenter
        size: 20
        color: view.theme.palette.muted
        track: view.theme.palette.line
        visible: view.notice.showsSpinner
    }
    Notice {
        objectName: "didNotStartNotice"
        Layout.fillWidth: true
        visible: view.notice.kind === LocalServerNotice.DidNotStart
        theme: view.theme
        text: view.notice.mainText
        ok: false
    }
    PlainText {
        objectName: "noticeMainText"
        Layout.fillWidth: true
        visible: view.notice.kind !== LocalServerNotice.DidNotStart
        text: view.notice.mainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TextStyle.body
        color: view.theme.palette.muted
    }
    Notice {
        objectName: "connectErrorNotice"
        Layout.fillWidth: true
        visible: view.notice.connectNotice !== ""
        theme: view.theme
        text: view.notice.connectNotice
        ok: false
    }
    PlainText {
        objectName: "restartText"
        Layout.fillWidth: true
        visible: view.notice.restartText !== ""
        text: view.notice.restartText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TextStyle.body
        color: view.theme.palette.muted
    }
    PlainText {
        objectName: "logCaption"
        Layout.fillWidth: true
        visible: view.notice.showsLog
        text: view.notice.logCaption
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TextStyle.footnote
        color: view.theme.palette.muted
    }
    Rectangle {
        Layout.fillWidth: true
        visible: view.notice.showsLog
        implicitHeight: logText.implicitHeight + 20
        radius: 8
        color: view.theme.palette.surface

        TextEdit {
            id: logText
            objectName: "logBox"
            anchors.fill: parent
            anchors.margins: 10
            text: view.notice.log
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: "monospace"
            font.pixelSize: TextStyle.caption
            color: view.theme.palette.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: view.notice.logCaption
            Accessible.description: text
        }
    }
    PlainButton {
        objectName: "wholeLogButton"
        Layout.alignment: Qt.AlignHCenter
        visible: view.notice.showsWholeLog
        theme: view.theme
        leftPadding: 14
        rightPadding: 14
        text: view.notice.wholeLogTitle
        onClicked: view.notice.showLog()
    }
    PrimaryButton {
        objectName: "serverLogPrimaryButton"
        Layout.alignment: Qt.AlignHCenter
        visible: view.notice.showsServerLog && view.notice.kind === LocalServerNotice.DidNotStart
        theme: view.theme
        leftPadding: 18
        rightPadding: 18
        text: view.notice.serverLogTitle
        onClicked: view.notice.showLog()
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        visible: view.notice.showsServerLog && view.notice.kind === LocalServerNotice.Off
        spacing: 10

        PlainButton {
            objectName: "serverLogButton"
            theme: view.theme
            leftPadding: 14
            rightPadding: 14
            text: view.notice.serverLogTitle
            onClicked: view.notice.showLog()
        }
        PlainButton {
            objectName: "forceStopButton"
            visible: view.notice.showsForceStop
            enabled: !view.notice.forcing
            theme: view.theme
            leftPadding: 14
            rightPadding: 14
            text: view.notice.forcing ? "Stopping…" : "Force Stop…"
            contentItem: Text {
                text: parent.text
                font.pixelSize: TextStyle.body
                color: view.theme.palette.danger
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: forceStopDialog.open()
        }
    }
    PrimaryButton {
        objectName: "startServerButton"
        Layout.alignment: Qt.AlignHCenter
        visible: view.notice.kind === LocalServerNotice.Off
        enabled: view.notice.canStart
        theme: view.theme
        leftPadding: 18
        rightPadding: 18
        text: view.notice.startTitle
        onClicked: view.notice.startServer()
    }
    PlainText {
        Layout.fillWidth: true
        visible: view.notice.kind === LocalServerNotice.Off
        text: view.notice.startFootnote
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TextStyle.footnote
        color: view.theme.palette.muted
    }
    Notice {
        objectName: "bottomNotice"
        Layout.fillWidth: true
        visible: view.notice.bottomNotice !== ""
        theme: view.theme
        text: view.notice.bottomNotice
        ok: false
    }

    Dialog {
        id: forceStopDialog
        objectName: "forceStopDialog"
        parent: view
        x: (view.width - width) / 2
        width: Math.min(380, view.width)
        modal: true
        title: view.notice.forceStopQuestion
        padding: 20
        background: Rectangle {
            radius: 12
            color: view.theme.palette.panel
            border.width: 1
            border.color: view.theme.palette.line
        }
        contentItem: ColumnLayout {
            PlainText {
                Layout.fillWidth: true
                text: view.notice.forceStopMessage
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.body
                color: view.theme.palette.muted
            }
        }
        footer: RowLayout {
            spacing: 10
            Item { Layout.fillWidth: true }
            PlainButton {
                Layout.bottomMargin: 20
                theme: view.theme
                text: qsTr("Cancel")
                leftPadding: 14
                rightPadding: 14
                onClicked: forceStopDialog.reject()
            }
            PlainButton {
                objectName: "confirmForceStopButton"
                Layout.bottomMargin: 20
                Layout.rightMargin: 20
                theme: view.theme
                text: view.notice.forceStopAction
                leftPadding: 14
                rightPadding: 14
                onClicked: {
                    forceStopDialog.accept()
                    view.notice.forceStop()
                }
            }
        }
    }
}
