import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The scrolling form a settings page is laid out in; its children are the
// page's sections, as wide as the form less its margins.
Flickable {
    id: form
    objectName: "settingsForm"
    default property alias content: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: 24
        y: 20
        width: form.width - 48
        spacing: 0
    }
}
