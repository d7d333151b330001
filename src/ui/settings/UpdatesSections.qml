import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Updates page: this computer's app and its update checks, then the
// connected server's version, channel and release feed.
ColumnLayout {
    id: page
    objectName: "updatesSections"
    required property Themed theme
    required property OstrelStore store
    property Environments environments: null
    property LocalServerControl localServer: null
    property AppUpdater updater: AppUpdater
    property AppUI ui: null
    // The form this page scrolls in, to show the server's section on request.
    property Flickable flickable: null
    readonly property UpdatesPageModel logic: updates
    readonly property Item serverSection: serverSection

    spacing: 18

    UpdatesPageModel {
        id: updates
        services: Services
        store: page.store
        environments: page.environments
        updater: page.updater
        onScrollToServer: {
            if (!page.flickable)
                return;
            const top = serverSection.mapToItem(page.flickable.contentItem, 0, 0).y;
            page.flickable.contentY = Math.max(0, Math.min(top, page.flickable.contentHeight - page.flickable.height));
        }
    }
    Component.onCompleted: updates.takeScrollRequest(page.ui)

    component Footnote: PlainText {
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: page.theme.palette.muted
    }
    component ValueRow: RowLayout {
        id: valueRow
        required property string name
        required property string value
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: name + ", " + value
        Text {
            text: valueRow.name
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.body
            color: page.theme.palette.ink
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: valueRow.value
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            font.pixelSize: TextStyle.body
            color: page.theme.palette.muted
            Accessible.ignored: true
        }
    }
    component Link: BorderlessButton {
        id: link
        property url address
        visible: address.toString() !== ""
        theme: page.theme
        onClicked: Qt.openUrlExternally(link.address)
    }

    ColumnLayout {
        objectName: "appSection"
        Layout.fillWidth: true
        spacing: 6
        KeptHereHeader {
            Layout.leftMargin: 4
            theme: page.theme
            title: updates.appHeader
        }
        SettingsSection {
            theme: page.theme
            footer: updates.appFooter
            ValueRow {
                objectName: "appVersion"
                name: "App version"
                value: updates.appVersion
            }
            Footnote {
                objectName: "notConfigured"
                visible: !updates.configured
                text: "Automatic app updates are not configured in this build."
            }
            RowLayout {
                visible: updates.configured
                Layout.fillWidth: true
                spacing: 8
                PlainText {
                    Layout.fillWidth: true
                    text: "Release channel"
                    font.pixelSize: TextStyle.body
                    color: page.theme.palette.ink
                }
                SegmentedPicker {
                    objectName: "appChannel"
                    theme: page.theme
                    name: "Release channel"
                    labels: updates.appChannels
                    currentIndex: updates.appChannelIndex
                    enabled: updates.appChannelEnabled
                    onChosen: index => updates.chooseAppChannel(index)
                }
            }
            Notice {
                objectName: "appNotice"
                visible: updates.configured && updates.appNotice !== ""
                Layout.fillWidth: true
                theme: page.theme
                text: updates.appNotice
                ok: true
            }
            SmallButton {
                objectName: "checkForUpdates"
                visible: updates.configured
                theme: page.theme
                text: "Check for Updates…"
                enabled: updates.canCheck
                onClicked: updates.checkForUpdates()
            }
            SettingsSwitch {
                objectName: "automaticChecks"
                visible: updates.configured
                theme: page.theme
                label: "Check for updates automatically"
                value: updates.automaticChecks
                onSwitchedTo: on => updates.setAutomaticChecks(on)
            }
            SettingsSwitch {
                objectName: "automaticDownloads"
                visible: updates.configured
                theme: page.theme
                label: "Download updates automatically"
                value: updates.automaticDownloads
                onSwitchedTo: on => updates.setAutomaticDownloads(on)
            }
            ValueRow {
                visible: updates.configured && updates.lastChecked !== ""
                name: "Last checked"
                value: updates.lastChecked
            }
        }
    }

    SettingsSection {
        id: serverSection
        objectName: "serverSection"
        visible: updates.serverShown
        theme: page.theme
        title: updates.serverHeader
        footer: updates.serverFooter
        ValueRow {
            name: "Environment"
            value: updates.environmentName
        }
        ValueRow {
            objectName: "serverVersion"
            visible: updates.serverVersion !== ""
            name: "Server version"
            value: updates.serverVersion
        }
        ValueRow {
            objectName: "serverChannelText"
            visible: updates.follows
            name: "Release channel"
            value: updates.serverChannelTitle
        }
        RowLayout {
            visible: !updates.follows
            Layout.fillWidth: true
            spacing: 8
            PlainText {
                Layout.fillWidth: true
                text: "Release channel"
                font.pixelSize: TextStyle.body
                color: page.theme.palette.ink
            }
            SegmentedPicker {
                objectName: "serverChannel"
                theme: page.theme
                name: "Server release channel"
                labels: updates.serverChannels
                currentIndex: updates.serverChannelIndex
                enabled: updates.serverChannelEnabled
                onChosen: index => updates.chooseServerChannel(index)
            }
        }
        SettingsSaveStatus {
            visible: !updates.follows
            theme: page.theme
            store: page.store
            fields: ["updateChannel"]
        }
        Notice {
            objectName: "restartNotice"
            visible: updates.restartShown
            Layout.fillWidth: true
            theme: page.theme
            text: "Ostrel’s server needs a restart to finish updating."
        }
        Loader {
            active: updates.restartShown && page.localServer !== null
            visible: active
            sourceComponent: RestartServerButton {
                theme: page.theme
                server: page.localServer
            }
        }
        Footnote {
            objectName: "sourceNote"
            text: updates.sourceNote
        }
        ValueRow {
            visible: updates.newestRelease !== ""
            name: "Newest release"
            value: updates.newestRelease
        }
        Notice {
            objectName: "serverNotice"
            visible: updates.serverNotice !== ""
            Layout.fillWidth: true
            theme: page.theme
            text: updates.serverNotice
            ok: true
        }
        RowLayout {
            visible: updates.serverNotice !== ""
            spacing: 8
            Link {
                objectName: "notesLink"
                text: "Release notes"
                address: updates.notesLink
            }
            Link {
                objectName: "downloadLink"
                text: "Download"
                address: updates.downloadLink
            }
        }
        Footnote {
            objectName: "upToDate"
            text: updates.upToDate
        }
        Footnote {
            objectName: "whereToUpdate"
            text: updates.whereToUpdate
        }
        SmallButton {
            objectName: "checkServerFeed"
            theme: page.theme
            text: updates.checkButton
            enabled: updates.checkEnabled
            onClicked: updates.checkServerFeed()
        }
        Footnote {
            objectName: "checkedAgo"
            text: updates.checked
        }
        Notice {
            objectName: "checkError"
            visible: updates.checkError !== ""
            Layout.fillWidth: true
            theme: page.theme
            text: updates.checkError
        }
    }
}
