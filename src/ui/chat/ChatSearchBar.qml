import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// The search bar over a chat: the field, the counter ("3 of 5"), the older
// and newer match buttons and the close button. Return steps to the older
// match, Shift-Return to the newer one, Escape closes.
Rectangle {
    id: bar
    objectName: "chatSearchBar"
    required property Themed theme
    required property ChatSearchState search
    required property AppUI ui
    readonly property bool stepping: search.matchCount > 0
    property alias field: field

    implicitHeight: row.implicitHeight + 12
    color: theme.palette.panel
    Accessible.role: Accessible.Grouping
    Accessible.name: "Search this chat"

    function focusField() {
        field.forceActiveFocus();
        field.selectAll();
    }
    Component.onCompleted: focusField()
    Connections {
        target: bar.ui
        function onSearchRequested() { bar.focusField() }
    }

    Row {
        id: row
        x: 14
        y: 6
        width: parent.width - 14 - 8
        spacing: 4
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "magnifyingglass"
            size: 13
            color: bar.theme.palette.muted
        }
        TextField {
            id: field
            objectName: "searchField"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 13 - (counter.visible ? counter.implicitWidth : 0) - 3 * 30 - 5 * row.spacing
            placeholderText: "Search this chat"
            text: bar.search.query
            font.pixelSize: TextStyle.body
            color: bar.theme.palette.ink
            placeholderTextColor: bar.theme.palette.faint
            leftPadding: 6
            rightPadding: 6
            topPadding: 4
            bottomPadding: 4
            inputMethodHints: Qt.ImhNoPredictiveText
            background: Item {}
            Accessible.name: "Search this chat"
            onTextEdited: bar.search.query = text
            Keys.onReturnPressed: event => bar.search.step(event.modifiers & Qt.ShiftModifier ? 1 : -1)
            Keys.onEnterPressed: event => bar.search.step(event.modifiers & Qt.ShiftModifier ? 1 : -1)
            Keys.onEscapePressed: bar.search.close()
        }
        Text {
            id: counter
            objectName: "searchCounter"
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            leftPadding: 4
            rightPadding: 4
            text: bar.search.counter
            textFormat: Text.PlainText
            font.pixelSize: TextStyle.caption
            color: bar.theme.palette.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        IconButton {
            objectName: "olderMatch"
            anchors.verticalCenter: parent.verticalCenter
            theme: bar.theme
            systemImage: "chevron.up"
            label: "Older match"
            size: 30
            iconSize: 13
            enabled: bar.stepping
            onClicked: bar.search.step(-1)
        }
        IconButton {
            objectName: "newerMatch"
            anchors.verticalCenter: parent.verticalCenter
            theme: bar.theme
            systemImage: "chevron.down"
            label: "Newer match"
            size: 30
            iconSize: 13
            enabled: bar.stepping
            onClicked: bar.search.step(1)
        }
        IconButton {
            objectName: "closeSearch"
            anchors.verticalCenter: parent.verticalCenter
            theme: bar.theme
            systemImage: "xmark"
            label: "Close search"
            size: 30
            iconSize: 13
            onClicked: bar.search.close()
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: bar.theme.palette.line
    }
}
