import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The agent sheet's "Version" section: the agent's runtime and its
// installed version, whether a newer one is out, its update on the server,
// and how the last update went. Hidden when the server has nothing to report.
AgentFormSection {
    id: section
    objectName: "runtimeSection"
    required property OstrelStore store
    required property string agentId
    readonly property RuntimeSectionState logic: runtime
    readonly property runtimeSectionView view: runtime.view

    visible: view.shown
    title: "Version"
    footer: view.row === RuntimeSectionState.ReadyRow ? view.footer : ""

    RuntimeSectionState {
        id: runtime
        store: section.store
        agentId: section.agentId
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Spinner {
            visible: section.view.row === RuntimeSectionState.LoadingRow
            size: 14
            color: section.theme.palette.muted
            track: section.theme.palette.lineSoft
            running: visible
        }
        PlainText {
            visible: section.view.row === RuntimeSectionState.LoadingRow
            text: "Checking for updates…"
            font.pixelSize: TextStyle.body
            color: section.theme.palette.muted
        }
        RowLayout {
            objectName: "runtimeFailure"
            visible: section.view.row === RuntimeSectionState.FailedRow
            spacing: 5
            Accessible.role: Accessible.StaticText
            Accessible.name: section.view.failure
            SymbolIcon {
                symbol: "exclamationmark.circle"
                size: 13
                color: section.theme.palette.danger
            }
            Text {
                Layout.fillWidth: true
                text: section.view.failure
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: TextStyle.footnote
                color: section.theme.palette.danger
            }
        }
        PlainText {
            objectName: "runtimeName"
            visible: section.view.row === RuntimeSectionState.ReadyRow
            text: section.view.name
            font.pixelSize: TextStyle.body
            font.weight: Font.Medium
            color: section.theme.palette.ink
        }
        PlainText {
            objectName: "runtimeVersion"
            visible: section.view.row === RuntimeSectionState.ReadyRow
            text: section.view.versionText
            font.pixelSize: TextStyle.footnote
            font.family: "monospace"
            color: section.theme.palette.muted
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }
        RowLayout {
            objectName: "runtimeStatus"
            visible: section.view.row === RuntimeSectionState.ReadyRow
                     && section.view.status !== RuntimeSectionState.NoStatus
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: section.view.statusText
            readonly property color tint: section.view.status === RuntimeSectionState.Available
                                          ? section.theme.palette.accent : section.theme.palette.ok
            SymbolIcon {
                symbol: section.view.status === RuntimeSectionState.Available ? "arrow.up.circle" : "checkmark.circle"
                size: 13
                color: parent.tint
            }
            Text {
                text: section.view.statusText
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.footnote
                font.weight: section.view.status === RuntimeSectionState.Available ? Font.Medium : Font.Normal
                color: parent.tint
            }
        }
        SmallButton {
            objectName: "updateButton"
            visible: section.view.row === RuntimeSectionState.ReadyRow && section.view.showsUpdate
            theme: section.theme
            text: section.view.updating ? "Updating…" : "Update"
            enabled: !section.view.updating
            Accessible.description: section.view.updateHelp
            onClicked: runtime.update()
            PlainToolTip {
                shown: parent.hovered
                text: section.view.updateHelp
            }
        }
        IconButton {
            objectName: "checkButton"
            theme: section.theme
            systemImage: "arrow.clockwise"
            label: "Check for updates"
            size: 24
            iconSize: 13
            enabled: section.view.refreshEnabled
            onClicked: runtime.refresh()
        }
    }
    PlainText {
        objectName: "updateFinished"
        visible: section.view.result === RuntimeSectionState.Finished
        text: section.view.resultText
        font.pixelSize: TextStyle.footnote
        color: section.theme.palette.ok
    }
    Notice {
        objectName: "updateFailed"
        Layout.fillWidth: true
        visible: section.view.result === RuntimeSectionState.NotFinished
        theme: section.theme
        text: section.view.resultText
        ok: false
    }
}
