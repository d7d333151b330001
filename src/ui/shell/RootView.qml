import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The content of every window: the theme of the selected environment's
// settings, and an environment root made afresh whenever the selection
// changes, so each environment starts with its own interface state.
Item {
    id: root
    required property ScreenState screenState
    required property SystemAppearance systemAppearance
    readonly property Themed theme: themed
    readonly property EnvironmentRoot environmentRoot: rootLoader.item as EnvironmentRoot

    Themed {
        id: themed
        systemAppearance: root.systemAppearance
    }
    // Required properties may arrive after the first bindings run.
    Binding {
        target: themed
        property: "settings"
        value: root.screenState ? root.screenState.settings : themed.settings
        when: root.screenState !== null
    }

    Rectangle {
        anchors.fill: parent
        color: themed.palette.bg
    }

    Loader {
        id: rootLoader
        anchors.fill: parent
        sourceComponent: EnvironmentRoot {
            screenState: root.screenState
            theme: themed
        }
    }

    Connections {
        target: root.screenState
        function onSelectedIdChanged() {
            rootLoader.active = false;
            rootLoader.active = true;
        }
    }
}
