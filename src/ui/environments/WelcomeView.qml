import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// Shown while no environment is saved: run the server here, or connect to
// another computer's server by its address.
ConnectPage {
    id: view
    objectName: "welcomeView"
    required property ScreenState screenState
    readonly property WelcomeScreen screen: WelcomeScreen {
        state: view.screenState
    }

    Component.onCompleted: screen.start()

    BrandMark {
        Layout.alignment: Qt.AlignHCenter
        size: 56
        color: view.theme.palette.ink
        gap: view.theme.palette.bg
    }
    PlainText {
        Layout.alignment: Qt.AlignHCenter
        text: view.screen.title
        font.pixelSize: TextStyle.largeTitle
        font.weight: Font.DemiBold
        color: view.theme.palette.ink
        Accessible.role: Accessible.Heading
    }
    Spinner {
        objectName: "lookingIndicator"
        Layout.alignment: Qt.AlignHCenter
        size: 20
        color: view.theme.palette.muted
        track: view.theme.palette.line
        visible: view.screen.looking
    }

    PlainText {
        Layout.fillWidth: true
        visible: !view.screen.looking
        text: view.screen.intro
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: TextStyle.body
        lineHeight: 1.15
        color: view.theme.palette.muted
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: !view.screen.looking
        spacing: 8

        PrimaryButton {
            objectName: "runButton"
            Layout.fillWidth: true
            theme: view.theme
            text: view.screen.runTitle
            enabled: view.screen.canRun
            onClicked: view.screen.runOnThisComputer()
        }
        PlainText {
            Layout.fillWidth: true
            text: view.screen.runFootnote
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TextStyle.footnote
            color: view.theme.palette.muted
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: !view.screen.looking
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: view.theme.palette.line
        }
        PlainText {
            text: view.screen.orText
            font.pixelSize: TextStyle.footnote
            color: view.theme.palette.faint
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: view.theme.palette.line
        }
    }
    AddressField {
        Layout.fillWidth: true
        visible: !view.screen.looking
        theme: view.theme
        label: view.screen.addressLabel
        placeholder: view.screen.addressPlaceholder
        text: view.screen.address
        onEdited: text => view.screen.address = text
        onSubmitted: view.screen.connectToAddress()
    }
    Notice {
        objectName: "errorNotice"
        Layout.fillWidth: true
        visible: !view.screen.looking && view.screen.error !== ""
        theme: view.theme
        text: view.screen.error
        ok: false
    }
    PlainButton {
        objectName: "connectButton"
        Layout.fillWidth: true
        visible: !view.screen.looking
        theme: view.theme
        text: view.screen.connectTitle
        enabled: view.screen.canConnect
        onClicked: view.screen.connectToAddress()
    }
}
