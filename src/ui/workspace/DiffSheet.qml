import QtQuick
import QtQuick.Controls.Basic
import Ostrel.Core
import Ostrel.Ui

// What one version changed, line by line: file headers, added and removed
// lines and hunk headers told apart by colour. Open while the history panel
// views a version; loads once each time it opens.
Sheet {
    id: sheet
    property OstrelStore store: null
    required property HistoryPanelState history
    readonly property size wanted: WorkspaceRules.diffSheetSize(Qt.size(parent ? parent.width : 0, parent ? parent.height : 0))

    width: wanted.width
    height: wanted.height
    padding: 0
    onClosed: history.closeViewing()
    Connections {
        target: sheet.history
        function onViewingChanged() {
            if (sheet.history.viewing)
                sheet.open();
            else
                sheet.close();
        }
    }

    contentItem: Loader {
        active: sheet.history.viewing
        sourceComponent: Item {
            DiffViewState {
                id: diff
                store: sheet.store
                hash: sheet.history.viewingHash
                Component.onCompleted: load()
            }

            Item {
                id: bar
                width: parent.width
                height: 52
                PlainText {
                    objectName: "diffTitle"
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.right: done.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.history.viewingSubject
                    elide: Text.ElideRight
                    font.pixelSize: TextStyle.headline
                    font.weight: Font.DemiBold
                    color: sheet.theme.palette.ink
                    Accessible.role: Accessible.Heading
                }
                PrimaryButton {
                    id: done
                    objectName: "diffDone"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    theme: sheet.theme
                    leftPadding: 14
                    rightPadding: 14
                    text: "Done"
                    Accessible.name: text
                    onClicked: sheet.close()
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: sheet.theme.palette.line
                }
            }

            Rectangle {
                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                color: sheet.theme.palette.panel
                radius: 12

                Notice {
                    objectName: "diffError"
                    visible: diff.error !== ""
                    x: 14
                    y: 14
                    width: parent.width - 28
                    theme: sheet.theme
                    text: diff.error
                }
                Spinner {
                    objectName: "diffSpinner"
                    visible: !diff.loaded && diff.error === ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 30
                    size: 20
                    color: sheet.theme.palette.muted
                    track: sheet.theme.palette.line
                }
                ListView {
                    id: lines
                    objectName: "diffLines"
                    visible: diff.loaded
                    anchors.fill: parent
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: diff.lines
                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AsNeeded
                    }
                    delegate: Rectangle {
                        id: line
                        required property string text
                        required property int kind
                        width: lines.width
                        implicitHeight: edit.implicitHeight + 2
                        color: diff.lines.lineBackground(kind, sheet.theme.palette)
                        TextEdit {
                            id: edit
                            x: 12
                            y: 1
                            width: parent.width - 24
                            text: line.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.NoWrap
                            font.family: "monospace"
                            font.pixelSize: TextStyle.caption
                            color: diff.lines.lineColor(line.kind, sheet.theme.palette)
                            selectionColor: sheet.theme.palette.accentWash
                            selectedTextColor: sheet.theme.palette.ink
                            Accessible.role: Accessible.StaticText
                            Accessible.name: line.text
                        }
                    }
                }
            }
        }
    }
}
