import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Storage page: the server's disk use by kind, the chats with their sizes,
// where the Workspace's files are, and the removal of files of old messages
// after a question.
ColumnLayout {
    id: page
    objectName: "storageSections"
    required property Themed theme
    required property OstrelStore store
    property SettingsSheetModel navigator: null
    readonly property StoragePageModel logic: storage
    readonly property alias removeDialog: removeDialog

    spacing: 18

    StoragePageModel {
        id: storage
        store: page.store
    }

    component Footnote: PlainText {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: page.theme.palette.muted
    }

    SettingsSection {
        objectName: "barSection"
        visible: storage.breakdown !== undefined
        theme: page.theme
        Loader {
            Layout.fillWidth: true
            active: storage.breakdown !== undefined
            sourceComponent: StorageBar {
                theme: page.theme
                breakdown: storage.breakdown
            }
        }
    }

    SettingsSection {
        objectName: "chatsSection"
        theme: page.theme
        title: "Chats"
        Repeater {
            model: storage.chats
            delegate: SettingsValueRow {
                required property var modelData
                required property int index
                objectName: "chatRow" + index
                theme: page.theme
                name: modelData.name
                value: modelData.text
                footnote: true
            }
        }
        Footnote {
            objectName: "chatsText"
            visible: text !== ""
            text: storage.chatsText
        }
        Notice {
            objectName: "measureError"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: !storage.measured && storage.error !== ""
            theme: page.theme
            text: storage.error
        }
    }

    SettingsSection {
        theme: page.theme
        title: "Workspace"
        SettingsLinkRow {
            objectName: "workspaceFolderRow"
            theme: page.theme
            navigator: page.navigator
            name: "Workspace folder"
            value: "General"
            tab: 0
        }
    }

    SettingsSection {
        objectName: "removeSection"
        visible: storage.measured
        enabled: storage.enabled
        theme: page.theme
        title: "Remove old files"
        footer: "Deletes attachments, and pictures and files agents showed, from messages older than this. The messages stay and name each file as removed. Agents can no longer open those files."
        SegmentedPicker {
            objectName: "agePicker"
            Layout.topMargin: 6
            theme: page.theme
            name: "Files older than"
            segmentName: "ageSegment"
            labels: storage.ageNames
            currentIndex: storage.ageIndex
            onChosen: index => storage.ageIndex = index
        }
        SmallButton {
            objectName: "removeFiles"
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: storage.showsRemoveButton
            enabled: storage.removeEnabled
            danger: true
            theme: page.theme
            text: storage.removeText
            onClicked: storage.askToRemove()
        }
        Footnote {
            objectName: "nothingOld"
            visible: text !== ""
            text: storage.nothingOldText
        }
        Notice {
            objectName: "removeDone"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: storage.done !== ""
            theme: page.theme
            ok: true
            text: storage.done
        }
        Notice {
            objectName: "removeError"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: storage.measured && storage.error !== ""
            theme: page.theme
            text: storage.error
        }
    }

    ConfirmDialog {
        id: removeDialog
        objectName: "removeFilesDialog"
        theme: page.theme
        shown: storage.confirming
        title: storage.confirmTitle
        message: "The messages stay and name each file as removed."
        action: storage.confirmAction
        onConfirmed: storage.confirmRemove()
        onDismissed: storage.dismissRemove()
    }
}
