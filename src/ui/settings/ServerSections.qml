import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Server page: the server the window is connected to, then the section
// on this computer's own server and the one on other devices, where they
// apply.
ColumnLayout {
    id: page
    objectName: "serverSections"
    required property Themed theme
    required property OstrelStore store
    property Environments environments: null
    property LocalServerControl localServer: null
    property SettingsSheetModel navigator: null
    readonly property ServerPageModel logic: server

    spacing: 18
    visible: server.shown

    ServerPageModel {
        id: server
        store: page.store
        environments: page.environments
    }


    SettingsSection {
        objectName: "connectedServer"
        visible: server.shown
        theme: page.theme
        title: server.header

        SettingsValueRow {
            theme: page.theme
            objectName: "statusRow"
            name: "Status"
            value: server.status
        }
        SettingsValueRow {
            theme: page.theme
            objectName: "addressRow"
            name: "Address"
            value: server.address
            monospaced: true
        }
        SettingsLinkRow {
            objectName: "versionRow"
            visible: server.version !== ""
            theme: page.theme
            navigator: page.navigator
            name: "Version"
            value: server.version
            tab: 11
        }
        SettingsValueRow {
            theme: page.theme
            objectName: "thisComputerRow"
            visible: server.thisComputer !== ""
            name: "This Computer"
            value: server.thisComputer
        }
    }

    Loader {
        objectName: "localServerHost"
        Layout.fillWidth: true
        active: server.shown && server.localServer && page.localServer !== null
        visible: active
        sourceComponent: LocalServerSection {
            theme: page.theme
            store: page.store
            server: page.localServer
        }
    }

    Loader {
        objectName: "otherDevicesHost"
        Layout.fillWidth: true
        active: server.shown && server.otherDevices
        visible: active
        // Made afresh each time it comes back, with nothing loaded.
        sourceComponent: OtherDevicesSection {
            theme: page.theme
            store: page.store
            environments: page.environments
            locked: server.otherDevicesLocked
        }
    }
}
