import QtQuick
import Ostrel.Core
import Ostrel.Ui

// How an agent that connects from its own app reaches the server: the
// connector address with its copy button when the server shows it, and what
// happens to messages meanwhile. The address works like a password, so its
// copy is kept out of clipboard history.
Rectangle {
    id: box
    objectName: "externalSetup"
    required property Themed theme
    required property agent agent
    // The two sentences, as the chat's rules word them for this agent.
    required property var texts
    // The connector address; empty when the server does not show it.
    required property string address

    implicitHeight: content.implicitHeight + 28
    radius: 10
    color: theme.palette.surface
    border.width: 1
    border.color: theme.palette.line
    Accessible.role: Accessible.Grouping
    Accessible.name: "Connect " + agent.name

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        InlineText {
            objectName: "setupIntro"
            width: parent.width
            theme: box.theme
            markdown: box.texts[0]
            font.pixelSize: TextStyle.callout
        }
        Rectangle {
            objectName: "addressRow"
            visible: box.address !== ""
            width: parent.width
            height: 28
            radius: 8
            color: box.theme.palette.hover
            PlainText {
                objectName: "address"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10 - copy.width - 8
                text: box.address
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: "monospace"
                font.pixelSize: TextStyle.footnote
                color: box.theme.palette.ink
            }
            CopyButton {
                id: copy
                objectName: "copyAddress"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                theme: box.theme
                text: box.address
                label: "Copy address"
                concealed: true
            }
        }
        InlineText {
            objectName: "setupNote"
            width: parent.width
            theme: box.theme
            markdown: box.texts[1]
            font.pixelSize: TextStyle.callout
            color: box.theme.palette.muted
        }
    }
}
