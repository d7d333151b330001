import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The page of the selected tab, built afresh for every tab and environment
// (the Environments page stays across environments).
Item {
    id: router
    required property Themed theme
    required property int tab
    required property OstrelStore store
    property Environments environments: null
    property AppUI ui: null
    property LocalServerControl localServer: null
    property AppNotifications notifications: null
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
        case 1:
            loader.sourceComponent = appearancePage;
            break;
        case 2:
            loader.sourceComponent = notificationsPage;
            break;
        case 3:
            loader.sourceComponent = shortcutsPage;
            break;
        case 4:
            loader.sourceComponent = secretsPage;
            break;
        case 5:
            loader.sourceComponent = healthPage;
            break;
        case 6:
            loader.sourceComponent = usagePage;
            break;
        case 7:
            loader.sourceComponent = storagePage;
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
        case 11:
            loader.sourceComponent = updatesPage;
            break;
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
    }

    Component {
        id: general
        SettingsForm {
            GeneralSections {
                Layout.fillWidth: true
                theme: router.theme
                store: router.store
                environments: router.environments
                navigator: router.navigator
            }
        }
    }
    // A page of sections in a scrolling form.
    component Form: Flickable {
        id: form
        default property alias sections: holder.data
        objectName: "settingsForm"
        clip: true
        contentWidth: width
        contentHeight: holder.childrenRect.height + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Item {
            id: holder
            x: 24
            y: 20
            width: form.width - 48
        }
    }
    Component {
        id: appearancePage
        Form {
            AppearanceSections {
                width: parent.width
                theme: router.theme
                store: router.store
            }
        }
    }
    Component {
        id: usagePage
        Form {
            UsageSections {
                width: parent.width
                theme: router.theme
                store: router.store
            }
        }
    }
    Component {
        id: updatesPage
        Form {
            id: updatesForm
            UpdatesSections {
                width: parent.width
                ui: router.ui
                flickable: updatesForm
                theme: router.theme
                store: router.store
                environments: router.environments
                localServer: router.localServer
            }
        }
    }
    Component {
        id: notificationsPage
        SettingsForm {
            NotificationSections {
                Layout.fillWidth: true
                theme: router.theme
                store: router.store
                environments: router.environments
                notifications: router.notifications
            }
        }
    }
    Component {
        id: secretsPage
        SettingsForm {
            SecretsSection {
                Layout.fillWidth: true
                theme: router.theme
                store: router.store
            }
        }
    }
    Component {
        id: healthPage
        SettingsForm {
            HealthSections {
                Layout.fillWidth: true
                theme: router.theme
                store: router.store
            }
        }
    }
    Component {
        id: storagePage
        SettingsForm {
            StorageSections {
                Layout.fillWidth: true
                theme: router.theme
                store: router.store
                navigator: router.navigator
            }
        }
    }
    Component {
        id: serverPage
        SettingsForm {
            ServerSections {
                Layout.fillWidth: true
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
        SettingsForm {
            EnvironmentsForm {
                Layout.fillWidth: true
                theme: router.theme
                environments: router.environments
            }
        }
    }
    Component {
        id: devices
        SettingsForm {
            DevicesSections {
                Layout.fillWidth: true
                theme: router.theme
                environments: router.environments
                localServer: router.localServer
            }
        }
    }
}
