import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Ostrel.Core
import Ostrel.Ui

// The message box under an agent's chat: the chat's error line, the unsent
// messages, the session-full notice, and the box with its quote, its
// attached files and the input row (attach, the message field, the session
// ring, stop, queue, send).
//
// Every value it shows lives in the store per agent, so another agent's box
// is the same view with another `agentId`. Its height follows its content:
// bind its width and leave its height to `implicitHeight`.
Item {
    id: composer
    objectName: "composer"
    required property Themed theme
    required property OstrelStore store
    required property string agentId
    required property AppUI ui
    property PaneFont paneFont: PaneFont {}
    readonly property ComposerState logic: composerState
    readonly property composerLayout layout: composerState.layout
    readonly property alias field: field

    // Just before a message goes to the store.
    signal sending()
    // A pending picture asks to be shown large.
    signal pictureRequested(string fileId)

    // The viewer opens on the box's pending pictures.
    onPictureRequested: fileId => composerState.openPendingPicture(fileId)

    implicitHeight: column.implicitHeight + layout.bottomPadding
    Accessible.role: Accessible.Grouping
    Accessible.name: "Message box"

    ComposerState {
        id: composerState
        services: Services
        store: composer.store
        agentId: composer.agentId
        ui: composer.ui
        onSending: composer.sending()
        // No desktop chooser answered: Qt's own dialog, where it can load.
        onOwnChooserNeeded: chooser => {
            if (!dialogGuard.canOpen())
                composerState.chooserFailed();
            else if (chooser === ComposerState.Photos)
                photoDialog.open();
            else
                fileDialog.open();
        }
    }
    FileDialogGuard {
        id: dialogGuard
        objectName: "dialogGuard"
    }

    Component.onCompleted: {
        composerState.takeFocusRequest();
        field.forceActiveFocus();
    }
    Connections {
        target: composer.ui
        function onMessageFocusRequested() {
            if (composerState.takeFocusRequest())
                field.forceActiveFocus();
        }
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: composer.visible && composer.layout.canSend
        onActivated: composerState.send(false)
    }

    component SymbolButton: Button {
        id: button
        property string symbol
        property real symbolSize: 15
        property color symbolColor: composer.theme.palette.muted
        property color fill: "transparent"
        property string label
        implicitWidth: 30
        implicitHeight: 30
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: {
            if (button.enabled)
                button.clicked();
        }
        background: Rectangle {
            radius: width / 2
            color: button.fill
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                symbol: button.symbol
                size: button.symbolSize
                color: button.symbolColor
            }
        }
    }

    component MenuEntry: PlainMenuItem {
        required property string symbol
        icon.source: Symbols.source(symbol, composer.theme.palette.ink)
        font.pixelSize: TextStyle.body
        textColor: composer.theme.palette.ink
    }

    Column {
        id: column
        // At most 780 wide with the side padding, centred.
        width: Math.max(0, Math.min(composer.width, 780) - 28)
        x: (composer.width - width) / 2
        spacing: 8

        Notice {
            objectName: "chatError"
            width: parent.width
            visible: composer.layout.chatError !== ""
            theme: composer.theme
            text: composer.layout.chatError
            ok: false
        }
        Repeater {
            objectName: "unsentRows"
            model: composerState.unsent
            UnsentRow {
                required property var modelData
                width: column.width
                theme: composer.theme
                paneFont: composer.paneFont
                message: modelData
                headline: composerState.unsentHeadline(modelData)
                summary: composerState.unsentSummary(modelData)
                canRestore: composer.layout.canRestore
                editHelp: composer.layout.editHelp
                onResend: composerState.resendUnsent(modelData)
                onEdit: composerState.editUnsent(modelData)
            }
        }
        SessionFullNotice {
            width: parent.width
            visible: composer.layout.showsNotice
            theme: composer.theme
            paneFont: composer.paneFont
            fullness: composer.layout.fullness
            text: composer.layout.noticeText
            onNewSession: composerState.openSessionSheet()
            onHush: composerState.hushSessionNotice()
        }

        Rectangle {
            id: box
            objectName: "messageBox"
            width: parent.width
            height: boxColumn.implicitHeight + 12
            radius: 14
            color: composer.theme.palette.surface
            border.width: 1
            border.color: field.activeFocus ? composer.theme.palette.accent : composer.theme.palette.line

            Column {
                id: boxColumn
                x: 6
                y: 6
                width: box.width - 12
                spacing: 8

                QuoteChip {
                    width: parent.width
                    visible: composer.layout.hasQuote
                    theme: composer.theme
                    paneFont: composer.paneFont
                    title: composer.layout.quoteTitle
                    preview: composer.layout.quotePreview
                    onRemove: composerState.removeQuote()
                }

                Flickable {
                    objectName: "pendingRow"
                    width: parent.width
                    // The chips' 56 and the room above them for their remove buttons.
                    height: 62
                    contentHeight: height
                    visible: composerState.pending.length > 0
                    contentWidth: pendingFiles.width
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Row {
                        id: pendingFiles
                        topPadding: 6
                        rightPadding: 6
                        spacing: 8
                        Repeater {
                            objectName: "pendingChips"
                            model: composerState.pending
                            PendingChip {
                                required property var modelData
                                theme: composer.theme
                                paneFont: composer.paneFont
                                file: modelData
                                thumbnail: composerState.thumbnail(modelData)
                                sizeText: composerState.sizeText(modelData.size)
                                onOpen: {
                                    if (composerState.canOpenPendingPicture(modelData))
                                        composer.pictureRequested(modelData.id);
                                }
                                onRemove: composerState.removePendingFile(modelData)
                            }
                        }
                    }
                }

                RowLayout {
                    id: inputRow
                    width: parent.width
                    spacing: 4

                    SymbolButton {
                        id: attachButton
                        objectName: "attachButton"
                        Layout.alignment: Qt.AlignBottom
                        symbol: "paperclip"
                        label: "Attach files"
                        Accessible.role: Accessible.ButtonMenu
                        // The box sits at the window's bottom: the menu opens
                        // above the button, and stays inside the window.
                        onClicked: attachMenu.popup(attachButton, 0, -attachMenu.implicitHeight - 4)
                        PlainMenu {
                            id: attachMenu
                            objectName: "attachMenu"
                            margins: 8
                            background: Rectangle {
                                implicitWidth: 200
                                radius: 8
                                color: composer.theme.palette.panel
                                border.width: 1
                                border.color: composer.theme.palette.line
                            }
                            MenuEntry {
                                objectName: "photoLibraryItem"
                                text: "Pictures…"
                                symbol: "photo.on.rectangle"
                                onTriggered: composerState.choose(ComposerState.Photos)
                            }
                            MenuEntry {
                                objectName: "chooseFilesItem"
                                text: "Choose Files"
                                symbol: "folder"
                                onTriggered: composerState.choose(ComposerState.Files)
                            }
                            MenuEntry {
                                objectName: "pasteItem"
                                text: "Paste"
                                symbol: "doc.on.clipboard"
                                onTriggered: composerState.paste(false)
                            }
                        }
                    }

                    Flickable {
                        id: fieldFrame
                        objectName: "fieldFrame"
                        readonly property real lineHeight: fieldMetrics.lineSpacing
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBottom
                        Layout.preferredHeight: composerState.shownLines(field.lineCount) * lineHeight
                                                + field.topPadding + field.bottomPadding
                        contentHeight: field.implicitHeight
                        contentWidth: width
                        flickableDirection: Flickable.VerticalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        FontMetrics {
                            id: fieldMetrics
                            font: field.font
                        }

                        TextArea.flickable: TextArea {
                            id: field
                            objectName: "messageField"
                            text: composerState.draft
                            textFormat: TextEdit.PlainText
                            placeholderTextColor: composer.theme.palette.faint
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: composer.paneFont.body
                            color: composer.theme.palette.ink
                            selectionColor: ControlLooks.selection(composer.theme.palette)
                            selectedTextColor: composer.theme.palette.ink
                            leftPadding: 4
                            rightPadding: 4
                            topPadding: 6
                            bottomPadding: 6
                            background: null
                            selectByMouse: true
                            persistentSelection: false
                            Accessible.role: Accessible.EditableText
                            Accessible.name: composer.layout.placeholder

                            PlainPlaceholder {
                                objectName: "messagePlaceholder"
                                target: field
                                text: composer.layout.placeholder
                            }

                            onTextChanged: {
                                const edit = composerState.editDraft(text, cursorPosition, selectionStart !== selectionEnd,
                                                                     inputMethodComposing);
                                if (edit)
                                    Qt.callLater(composer.applyBulletEdit, edit, text);
                            }
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                    const shift = (event.modifiers & Qt.ShiftModifier) !== 0;
                                    const action = composerState.pressReturn(shift, field.inputMethodComposing);
                                    if (action === ComposerState.Newline) {
                                        field.remove(field.selectionStart, field.selectionEnd);
                                        field.insert(field.cursorPosition, "\n");
                                    }
                                    event.accepted = action !== ComposerState.PassOn;
                                } else if (event.key === Qt.Key_Escape) {
                                    event.accepted = composerState.pressEscape();
                                } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                                    // Tab indents a bullet line; anywhere else Tab and
                                    // Shift+Tab move on, so the keyboard can leave the box.
                                    const back = event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0;
                                    if (!back && composerState.tabIndents(field.text, field.cursorPosition)) {
                                        event.accepted = false;
                                        return;
                                    }
                                    const next = field.nextItemInFocusChain(!back);
                                    if (next && next !== field)
                                        next.forceActiveFocus(back ? Qt.BacktabFocusReason : Qt.TabFocusReason);
                                    event.accepted = true;
                                } else if (event.matches(StandardKey.Paste)) {
                                    event.accepted = composerState.paste(true);
                                }
                            }
                        }
                    }

                    SymbolButton {
                        id: sessionButton
                        objectName: "sessionButton"
                        Layout.alignment: Qt.AlignBottom
                        label: composer.layout.sessionLabel
                        PlainToolTip {
                            shown: parent.hovered
                            text: composer.layout.sessionHelp
                        }
                        contentItem: Item {
                            SessionRing {
                                anchors.centerIn: parent
                                theme: composer.theme
                                fullness: composer.layout.fullness
                                size: 20
                            }
                        }
                        onClicked: composerState.openSessionSheet()
                    }
                    SymbolButton {
                        id: stopButton
                        objectName: "stopButton"
                        Layout.alignment: Qt.AlignBottom
                        visible: composer.layout.showsStop
                        symbol: "stop.fill"
                        symbolSize: 11
                        symbolColor: composer.theme.palette.ink
                        fill: composer.theme.palette.hover
                        label: "Stop"
                        PlainToolTip {
                            shown: parent.hovered
                            text: "Stop"
                        }
                        onClicked: composerState.stop()
                    }
                    SymbolButton {
                        id: queueButton
                        objectName: "queueButton"
                        Layout.alignment: Qt.AlignBottom
                        visible: composer.layout.showsQueue
                        enabled: composer.layout.canSend
                        opacity: enabled ? 1 : ControlLooks.disabledOpacityFor(composer.theme.palette, queueButton.symbolColor, Qt.rgba(0, 0, 0, 0))
                        symbol: "clock"
                        label: "Queue for later"
                        PlainToolTip {
                            shown: parent.hovered
                            text: "Queue for later"
                        }
                        onClicked: composerState.send(true)
                    }
                    // The help shows while Send is disabled too: it says why.
                    Item {
                        width: sendButton.width
                        height: sendButton.height
                        Layout.alignment: Qt.AlignBottom
                        SymbolButton {
                            id: sendButton
                            objectName: "sendButton"
                            enabled: composer.layout.canSend
                            opacity: composerState.sendOpacity(composer.theme.palette, composer.layout.canSend)
                            symbol: "arrow.up"
                            symbolColor: composer.theme.palette.accentInk
                            fill: composer.theme.palette.accent
                            label: "Send"
                            Accessible.description: composer.layout.sendHelp
                            onClicked: composerState.send(false)
                        }
                        ToolTipArea {
                            anchors.fill: parent
                            text: composer.layout.sendHelp
                        }
                    }
                }
            }
        }
    }

    // Runs after the field has finished the change the edit answers; a
    // field that changed again since is left alone.
    function applyBulletEdit(edit, expected) {
        if (field.text !== expected)
            return;
        composerState.setApplyingEdit(true);
        if (edit.end > edit.start)
            field.remove(edit.start, edit.end);
        if (edit.insert !== "")
            field.insert(edit.start, edit.insert);
        composerState.setApplyingEdit(false);
        if (edit.caret >= 0 && edit.caret <= field.length)
            field.cursorPosition = edit.caret;
    }

    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        title: "Choose Files"
        fileMode: FileDialog.OpenFiles
        currentFolder: fileDialogLook.startFolder("")
        onAccepted: composerState.importFiles(selectedFiles)
    }
    OwnFileDialog {
        id: fileDialogLook
        objectName: "fileDialogLook"
        dialog: fileDialog
        theme: composer.theme
    }
    // There is no photo library here: the picture chooser opens in the
    // Pictures folder and offers pictures only.
    FileDialog {
        id: photoDialog
        objectName: "photoDialog"
        title: "Pictures"
        fileMode: FileDialog.OpenFiles
        currentFolder: photoDialogLook.startFolder(composerState.picturesFolder())
        nameFilters: ["Pictures (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.tif *.tiff *.bmp)"]
        onAccepted: composerState.attachPhotos(selectedFiles)
    }
    OwnFileDialog {
        id: photoDialogLook
        dialog: photoDialog
        theme: composer.theme
    }
}
