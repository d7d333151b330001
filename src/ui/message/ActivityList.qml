import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The steps an agent reported for a reply: a live line with a spinner while
// it streams, then the one step, or "N steps" that opens to all of them.
Column {
    id: list
    required property Themed theme
    required property message message
    required property PaneFont paneFont
    // Where the fold is kept so that it outlasts the row; without it, `open`.
    property MessageFolds folds
    property bool open: false
    readonly property bool opened: folds ? folds.open[message.id + "/activity"] === true : open
    readonly property activityLayout layout: MessageRules.activity(message, opened)
    function toggleOpen() {
        if (folds)
            folds.setOpen(message.id, "activity", !opened)
        else
            open = !open
    }

    spacing: 4
    visible: layout.live || layout.single || layout.folded

    Row {
        objectName: "liveStep"
        visible: list.layout.live
        spacing: 6
        BrailleSpinner {
            id: spinner
            objectName: "spinner"
            theme: list.theme
            paneFont: list.paneFont
        }
        StepText {
            id: liveLine
            theme: list.theme
            paneFont: list.paneFont
            line: list.layout.last
            maximumWidth: list.width - spinner.width - 6 - (stepNumber.visible ? stepNumber.width + 6 : 0)
        }
        PlainText {
            id: stepNumber
            objectName: "stepNumber"
            anchors.baseline: liveLine.baseline
            visible: list.layout.stepNumber !== ""
            text: list.layout.stepNumber
            font.pixelSize: list.paneFont.footnote
            color: list.theme.palette.faint
        }
    }
    StepText {
        objectName: "singleStep"
        visible: list.layout.single
        theme: list.theme
        paneFont: list.paneFont
        line: list.layout.last
        maximumWidth: list.width
    }
    MouseArea {
        objectName: "stepsToggle"
        visible: list.layout.folded
        width: foldRow.implicitWidth
        height: foldRow.implicitHeight
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: list.layout.foldTitle
        Accessible.description: list.layout.foldHint
        Accessible.onPressAction: list.toggleOpen()
        onClicked: list.toggleOpen()
        Row {
            id: foldRow
            spacing: 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.right"
                size: 10
                rotation: list.opened ? 90 : 0
                color: list.theme.palette.muted
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
            Text {
                text: list.layout.foldTitle
                textFormat: Text.PlainText
                font.pixelSize: list.paneFont.footnote
                color: list.theme.palette.muted
            }
        }
    }
    Repeater {
        model: list.layout.folded && list.opened ? list.layout.steps : []
        delegate: StepText {
            required property stepLine modelData
            leftPadding: 14
            theme: list.theme
            paneFont: list.paneFont
            line: modelData
            maximumWidth: list.width
        }
    }
}
