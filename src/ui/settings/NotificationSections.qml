import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The Notifications page: whether this computer notifies for the selected
// environment, then what the server sends to iPhones and iPads: previews,
// devices, a test, and the key (edited here only for a server on this
// computer).
ColumnLayout {
    id: page
    objectName: "notificationSections"
    required property Themed theme
    required property OstrelStore store
    property Environments environments: null
    property AppNotifications notifications: null
    readonly property NotificationsPageModel logic: pushPage

    spacing: 18

    NotificationsPageModel {
        id: pushPage
        store: page.store
        environments: page.environments
        permission: page.notifications ? page.notifications.permission : 0
        enabledIds: page.notifications ? page.notifications.enabledIds : []
        notificationsError: page.notifications ? page.notifications.lastError : ""
        onTurnOn: id => {
            if (page.notifications)
                page.notifications.requestPermissionFor(id);
        }
        onTurnOff: id => {
            if (page.notifications)
                page.notifications.disableFor(id);
        }
    }

    component Footnote: PlainText {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        wrapMode: Text.Wrap
        font.pixelSize: TextStyle.footnote
        color: page.theme.palette.muted
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        KeptHereHeader {
            Layout.leftMargin: 4
            theme: page.theme
            title: "This Computer"
        }
        SettingsSection {
            theme: page.theme
            footer: "When an agent asks you something, finishes a reply or fails, and you are not using Ostrel on any of your devices. A computer shows them while Ostrel is open, in the background or with its window closed."
            FormSwitchRow {
                id: thisComputer
                objectName: "notifySwitch"
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                theme: page.theme
                label: "Notify me on this computer"
                checked: pushPage.switchOn
                enabled: pushPage.switchEnabled
                onChangedTo: on => {
                    pushPage.setSwitch(on);
                    // The switch shows what is kept, not the tap.
                    thisComputer.checked = Qt.binding(() => pushPage.switchOn);
                }
            }
            Notice {
                objectName: "deniedNotice"
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                visible: pushPage.denied
                theme: page.theme
                text: pushPage.deniedText
            }
            Notice {
                objectName: "notificationsError"
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                visible: pushPage.notificationsError !== ""
                theme: page.theme
                text: pushPage.notificationsError
            }
        }
    }

    SettingsSection {
        objectName: "noPush"
        visible: !pushPage.hasPush
        theme: page.theme
        Footnote {
            text: "This Ostrel does not send notifications. Update it to the latest version."
        }
    }

    SettingsSection {
        objectName: "previewsSection"
        visible: pushPage.hasPush
        theme: page.theme
        footer: "Off, a notification names the agent and says no more. On, it carries the first words of a reply, which pass through Apple’s push service on their way to an iPhone or iPad. What an agent asks you is never in a notification, only that it is waiting for your decision."
        FormSwitchRow {
            id: previews
            objectName: "previewsSwitch"
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            theme: page.theme
            label: "Show what was said"
            checked: pushPage.previews
            onChangedTo: on => {
                pushPage.setPreviews(on);
                previews.checked = Qt.binding(() => pushPage.previews);
            }
        }
    }

    SettingsSection {
        objectName: "devicesSection"
        visible: pushPage.hasPush
        theme: page.theme
        title: "iPhones and iPads"
        Footnote {
            objectName: "noDevices"
            visible: pushPage.showsNoDevices
            text: "None yet. Turn notifications on in Ostrel on your iPhone or iPad: Settings → Notifications."
        }
        Repeater {
            model: pushPage.devices
            delegate: SettingsValueRow {
                id: deviceRow
                required property var modelData
                required property int index
                objectName: "deviceRow" + index
                theme: page.theme
                symbol: modelData.symbol
                name: modelData.name
                value: modelData.lastSeen
                footnote: true
                IconButton {
                    objectName: "removeDevice"
                    theme: page.theme
                    systemImage: "minus.circle"
                    label: deviceRow.modelData.removeLabel
                    onClicked: pushPage.removeDevice(deviceRow.modelData.id)
                }
            }
        }
        SmallButton {
            objectName: "sendTest"
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: pushPage.showsTestButton
            enabled: pushPage.testEnabled
            theme: page.theme
            text: "Send a Test Notification"
            onClicked: pushPage.sendTest()
        }
        Repeater {
            model: pushPage.notices
            delegate: Notice {
                required property var modelData
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                theme: page.theme
                text: modelData.text
                ok: modelData.ok
            }
        }
        Notice {
            objectName: "pushError"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            visible: pushPage.error !== ""
            theme: page.theme
            text: pushPage.error
        }
    }

    Loader {
        objectName: "keyEditorHost"
        Layout.fillWidth: true
        active: pushPage.hasPush && pushPage.keyEditable
        visible: active
        sourceComponent: PushKeySection {
            theme: page.theme
            store: page.store
        }
    }
    SettingsSection {
        objectName: "readOnlyKey"
        visible: pushPage.hasPush && !pushPage.keyEditable
        theme: page.theme
        footer: "The key Ostrel signs notifications to iPhones and iPads with."
        SettingsValueRow {
            objectName: "apnsKeyRow"
            theme: page.theme
            name: "APNs key"
            value: pushPage.keyText
        }
        LockLine {
            objectName: "keyLockLine"
            Layout.bottomMargin: 6
            theme: page.theme
            text: pushPage.lockLine
        }
    }
}
