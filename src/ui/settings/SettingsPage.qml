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
    property string environmentId
    property SettingsSheetModel navigator: null
    readonly property string identity: navigator ? navigator.pageIdentity(tab, environmentId) : String(tab)
    readonly property Item page: loader.item

    onIdentityChanged: rebuild()
    Component.onCompleted: rebuild()

    function rebuild() {
        loader.sourceComponent = null;
        loader.sourceComponent = router.tab === 0 ? general : router.tab === 10 ? devices : placeholder;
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
