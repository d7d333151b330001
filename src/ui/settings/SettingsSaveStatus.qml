import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// What the save queue is doing with a page's fields, then their problems.
ColumnLayout {
    id: status
    required property Themed theme
    required property OstrelStore store
    property var fields: []
    property bool quiet: false

    Layout.fillWidth: true
    spacing: 4
    visible: lines.line !== "" || lines.problems.length > 0

    SettingsSaveStatusModel {
        id: lines
        store: status.store
        fields: status.fields
        quiet: status.quiet
    }

    RowLayout {
        Layout.fillWidth: true
        visible: lines.line !== ""
        spacing: 6
        Spinner {
            visible: lines.saving
            size: 12
            color: status.theme.palette.muted
            track: status.theme.palette.lineSoft
            Accessible.ignored: true
        }
        Text {
            objectName: "statusLine"
            Layout.fillWidth: true
            text: lines.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: TextStyle.footnote
            color: status.theme.palette.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SmallButton {
            objectName: "retryButton"
            visible: lines.canRetry
            theme: status.theme
            text: "Retry"
            Accessible.name: "Retry checking Ostrel's settings"
            onClicked: lines.retry()
        }
    }
    Repeater {
        model: lines.problems
        delegate: Notice {
            required property string modelData
            Layout.fillWidth: true
            theme: status.theme
            text: modelData
            ok: false
        }
    }
}
