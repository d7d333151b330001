import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// Says why this launch was refused; nothing else of the app runs.
Window {
    id: window
    required property string reason

    width: 480
    height: Math.max(160, column.implicitHeight + 48)
    visible: true
    title: "Ostrel"
    color: "#F5F5F4"

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(480, window.width) - 48
        spacing: 8

        PlainText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Ostrel did not start")
            font.pixelSize: TextStyle.headline
            font.weight: Font.DemiBold
            color: "#1B1B1B"
            Accessible.role: Accessible.Heading
        }
        PlainText {
            Layout.fillWidth: true
            text: window.reason
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: TextStyle.body
            color: "#6B6B6B"
        }
    }
}
