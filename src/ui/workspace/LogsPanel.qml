import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// What the Workspace's backend is doing: its status, the errors pages
// reported and its output. Polls while on screen; opens scrolled to the end.
Item {
    id: logs
    objectName: "logsPanel"
    required property Themed theme
    property OstrelStore store: null
    readonly property LogsPanelState logsState: LogsPanelState {
        services: Services
        store: logs.store
    }

    Spinner {
        objectName: "logsSpinner"
        visible: !logs.logsState.loaded
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        size: 20
        color: logs.theme.palette.muted
        track: logs.theme.palette.line
    }

    Flickable {
        id: scroller
        visible: logs.logsState.loaded
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 28
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }
        // Follows the end of the output while the reader is there.
        property bool atEnd: true
        onMovementEnded: atEnd = contentY >= contentHeight - height - 2
        onContentHeightChanged: if (atEnd)
            contentY = Math.max(0, contentHeight - height)
        onHeightChanged: if (atEnd)
            contentY = Math.max(0, contentHeight - height)

        Column {
            id: column
            x: 14
            y: 14
            width: scroller.width - 28
            spacing: 10

            PlainText {
                objectName: "logsStatus"
                width: parent.width
                text: logs.logsState.statusLine
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.footnote
                color: logs.theme.palette.muted
            }
            PlainText {
                visible: logs.logsState.hasPageErrors
                text: "Page errors"
                font.pixelSize: TextStyle.caption
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
                color: logs.theme.palette.faint
                Accessible.role: Accessible.Heading
            }
            LogsBlock {
                objectName: "logsPageErrors"
                visible: logs.logsState.hasPageErrors
                width: parent.width
                theme: logs.theme
                text: logs.logsState.pageErrorsText
            }
            PlainText {
                text: "Backend output"
                font.pixelSize: TextStyle.caption
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
                color: logs.theme.palette.faint
                Accessible.role: Accessible.Heading
            }
            LogsBlock {
                objectName: "logsOutput"
                width: parent.width
                theme: logs.theme
                text: logs.logsState.outputText
            }
        }
    }
}
