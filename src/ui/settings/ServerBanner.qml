pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The notice the window floats over its lower edge about the server on this
// computer: still stopping, a problem, a start that did not come up, or a
// restart an update needs, with the buttons that help. Draws nothing when
// there is nothing to say or the store on screen is another server.
Item {
    id: banner
    objectName: "serverBanner"
    required property Themed theme
    property LocalServerControl server: null
    property OstrelStore store: null
    readonly property ServerBannerModel logic: model

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.leftMargin: 16
    anchors.rightMargin: 16
    anchors.bottomMargin: model.bottomMargin
    height: card.height
    visible: model.shown && model.placed

    ServerBannerModel {
        id: model
        server: banner.server
        store: banner.store
    }

    // A soft shadow below the card.
    CardShadow {
        card: card
        blur: 12.5
        offsetY: 8
        strength: 0.2
        cornerRadius: 10
        rings: 6
    }
    Rectangle {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(620, banner.width, row.implicitWidth + 28)
        height: row.implicitHeight + 16
        radius: 10
        color: banner.theme.palette.surface
        border.width: 1
        border.color: banner.theme.palette.line
        Accessible.role: Accessible.AlertMessage
        Accessible.name: model.text

        RowLayout {
            id: row
            x: 14
            y: 8
            width: card.width - 28
            spacing: 12
            Text {
                objectName: "bannerText"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: model.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: banner.theme.palette.ink
            }
            RestartServerButton {
                visible: model.showsRestart
                theme: banner.theme
                server: banner.server
            }
            SmallButton {
                objectName: "bannerShowLog"
                visible: model.showsLog
                theme: banner.theme
                text: "Show Server Log"
                onClicked: model.showLog()
            }
            ForceStopButton {
                visible: model.showsForceStop
                theme: banner.theme
                server: banner.server
            }
        }
    }
}
