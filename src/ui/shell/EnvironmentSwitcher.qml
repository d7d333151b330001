pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The top of the rail: the product's mark and name, the environment on
// screen when there are several, a dot when an agent elsewhere needs the
// user, and the menu that switches, adds and manages environments.
Button {
    id: switcher
    objectName: "environmentSwitcher"
    Accessible.onPressAction: {
        if (enabled)
            clicked();
    }
    required property Themed theme
    required property AppUI ui
    property OstrelStore store: null
    property AgentRailState railState: null
    property ScreenState screenState: null
    property real scale: 1
    readonly property ConnectScreen entries: ConnectScreen {
        state: switcher.screenState
    }
    readonly property string environmentName: screenState
        ? LayoutRules.switcherName(screenState.environmentCount, screenState.hasActive, screenState.activeName) : ""
    readonly property bool unreadElsewhere: screenState !== null
        && LayoutRules.unreadElsewhere(screenState.environments, screenState.selectedId)

    padding: 0
    hoverEnabled: true
    Accessible.name: LayoutRules.switcherAccessibleName(screenState !== null && screenState.hasActive,
                                                           screenState ? screenState.activeName : "")
    PlainToolTip {
        shown: parent.hovered
        text: "Switch environment"
    }
    onClicked: menu.open()
    FocusRing {
        theme: switcher.theme
        shown: switcher.visualFocus
        controlRadius: 6
    }

    background: Item {}
    contentItem: RowLayout {
        spacing: 8
        BrandMark {
            size: 22
            color: switcher.theme.palette.accent
            gap: switcher.theme.palette.rail
        }
        Text {
            textFormat: Text.PlainText
            text: "Ostrel"
            font.pixelSize: 16 * switcher.scale
            font.weight: Font.DemiBold
            font.letterSpacing: -0.16
            color: switcher.theme.palette.ink
        }
        Text {
            objectName: "switcherEnvironmentName"
            // Never wider than its text; given less room it ends in "…",
            // so the dot and the chevron stay beside it.
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            visible: switcher.environmentName !== ""
            text: switcher.environmentName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12 * switcher.scale
            color: switcher.theme.palette.muted
        }
        Rectangle {
            objectName: "unreadElsewhereDot"
            visible: switcher.unreadElsewhere
            implicitWidth: 7
            implicitHeight: 7
            radius: 3.5
            color: switcher.theme.palette.accent
            Accessible.role: Accessible.Indicator
            Accessible.name: "An agent in another environment needs you"
        }
        SymbolIcon {
            objectName: "switcherChevron"
            symbol: "chevron.up.chevron.down"
            size: 9
            color: switcher.theme.palette.faint
        }
        Item {
            Layout.fillWidth: true
        }
    }

    PlainMenu {
        id: menu
        objectName: "environmentMenu"
        y: switcher.height + 4
        background: Rectangle {
            implicitWidth: 240
            radius: 8
            color: switcher.theme.palette.panel
            border.width: 1
            border.color: switcher.theme.palette.line
        }

        Instantiator {
            model: switcher.entries.menu
            delegate: PlainMenuItem {
                required property var modelData
                text: modelData.title
                icon.source: Symbols.source(modelData.symbol, switcher.theme.palette.ink)
                textColor: switcher.theme.palette.ink
                onTriggered: switcher.entries.select(modelData.id)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        MenuSeparator {}
        PlainMenuItem {
            objectName: "addEnvironmentItem"
            visible: !(switcher.screenState && switcher.screenState.pinned)
            height: visible ? implicitHeight : 0
            text: "Add Environment…"
            icon.source: Symbols.source("plus", switcher.theme.palette.ink)
            textColor: switcher.theme.palette.ink
            onTriggered: switcher.ui.sheets.show(WindowSheets.SheetKind.AddEnvironment)
        }
        PlainMenuItem {
            objectName: "manageEnvironmentsItem"
            text: "Manage Environments…"
            icon.source: Symbols.source("slider.horizontal.3", switcher.theme.palette.ink)
            textColor: switcher.theme.palette.ink
            onTriggered: switcher.railState.manageEnvironments(switcher.ui)
        }
    }
}
