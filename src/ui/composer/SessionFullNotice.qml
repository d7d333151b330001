import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// Above the message box while the agent's session is nearly full: how full
// it is, "New session" to open the session sheet, and "Not now" to hide the
// notice for this agent while the window shows this environment.
Rectangle {
    id: notice
    objectName: "sessionFullNotice"
    required property Themed theme
    required property PaneFont paneFont
    required property sessionFullness fullness
    required property string text
    signal newSession()
    signal hush()

    implicitHeight: row.implicitHeight + 12
    radius: 10
    color: theme.palette.hover
    Accessible.role: Accessible.Grouping
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        SessionRing {
            theme: notice.theme
            fullness: notice.fullness
            size: 16
        }
        Text {
            objectName: "noticeText"
            Layout.fillWidth: true
            text: notice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: notice.paneFont.footnote
            color: notice.theme.palette.ink
            Accessible.ignored: true
        }
        ChipButton {
            objectName: "newSessionButton"
            focusPolicy: Qt.TabFocus
            theme: notice.theme
            text: "New session"
            onClicked: notice.newSession()
        }
        Button {
            objectName: "notNowButton"
            Accessible.onPressAction: {
                if (enabled)
                    clicked();
            }
            focusPolicy: Qt.TabFocus
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: "Not now"
            PlainToolTip {
                shown: parent.hovered
                text: "Not now"
            }
            FocusRing {
                theme: notice.theme
                shown: parent.visualFocus
                controlRadius: 6
            }
            background: Item {}
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "xmark"
                    size: TextStyle.caption2
                    color: notice.theme.palette.muted
                }
            }
            onClicked: notice.hush()
        }
    }
}
