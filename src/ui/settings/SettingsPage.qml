import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The page of the selected tab, built afresh for every tab and environment
// (the Environments page stays across environments). Pages still to come
// show a placeholder.
Item {
    id: router
    required property Themed theme
    required property int tab
    required property OstrelStore store
    property Environments environments: null
    property LocalServerControl localServer: null
    property string environmentId
    property SettingsSheetModel navigator: null
    readonly property string identity: navigator ? navigator.pageIdentity(tab, environmentId) : String(tab)
    readonly property Item page: loader.item

    // Built once everything it is given is set, not for each value on the way.
    property bool ready: false
    onIdentityChanged: if (ready) rebuild()
    Component.onCompleted: {
        ready = true;
        rebuild();
    }

    function rebuild() {
        loader.sourceComponent = null;
        switch (router.tab) {
        case 0:
            loader.sourceComponent = general;
            break;
        case 3:
            loader.sourceComponent = shortcutsPage;
            break;
        case 8:
            loader.sourceComponent = environmentsPage;
            break;
        case 9:
            loader.sourceComponent = serverPage;
            break;
        case 10:
            loader.sourceComponent = devices;
            break;
        default:
            loader.sourceComponent = placeholder;
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
    }

    Component {
        id: general
        Flickable {
            objectName: "settingsForm"
            clip: true
            contentWidth: width
            contentHeight: form.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            GeneralSections {
                id: form
                x: 24
                y: 20
                width: parent.width - 48
                theme: router.theme
                store: router.store
                environments: router.environments
                navigator: router.navigator
            }
        }
    }
    Component {
        id: serverPage
        Flickable {
            objectName: "settingsForm"
            clip: true
            contentWidth: width
            contentHeight: serverForm.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ServerSections {
                id: serverForm
                x: 24
                y: 20
                width: parent.width - 48
                theme: router.theme
                store: router.store
                environments: router.environments
                localServer: router.localServer
                navigator: router.navigator
            }
        }
    }
    Component {
        id: shortcutsPage
        Flickable {
            objectName: "settingsForm"
            clip: true
            contentWidth: width
            contentHeight: shortcutsForm.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ShortcutSections {
                id: shortcutsForm
                x: 24
                y: 20
                width: parent.width - 48
                theme: router.theme
                store: router.store
                environments: router.environments
            }
        }
    }
    Component {
        id: environmentsPage
        Flickable {
            objectName: "settingsForm"
            clip: true
            contentWidth: width
            contentHeight: environmentsForm.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            EnvironmentsForm {
                id: environmentsForm
                x: 24
                y: 20
                width: parent.width - 48
                theme: router.theme
                environments: router.environments
            }
        }
    }
    Component {
        id: devices
        Flickable {
            objectName: "settingsForm"
            clip: true
            contentWidth: width
            contentHeight: devicesForm.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            DevicesSections {
                id: devicesForm
                x: 24
                y: 20
                width: parent.width - 48
                theme: router.theme
                environments: router.environments
                localServer: router.localServer
            }
        }
    }
    Component {
        id: placeholder
        Item {
            objectName: "settingsPlaceholder"
            Text {
                anchors.centerIn: parent
                text: "Not available yet."
                textFormat: Text.PlainText
                font.pixelSize: TextStyle.body
                color: router.theme.palette.muted
            }
        }
    }
}
