import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One markdown text after the inline pass, selectable, wrapping to its width.
// Links go to the router; the text is never read as HTML or markdown by Qt.
TextEdit {
    id: edit
    required property Themed theme
    property alias markdown: formatter.markdown
    property LinkRouter router
    // The pane's text size: the text is set in its body size unless given
    // another, inline code in its callout size.
    property PaneFont paneFont: TextStyle.base
    // The chat search's query, marked wherever it occurs.
    property string highlight
    readonly property alias plainText: formatter.plainText
    readonly property InlineTextFormatter formatter: formatter

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: theme.palette.ink
    selectionColor: ControlLooks.selection(theme.palette)
    selectedTextColor: theme.palette.ink
    font.pixelSize: paneFont.body
    Accessible.role: Accessible.StaticText
    Accessible.name: formatter.plainText
    onLinkActivated: link => formatter.activate(link)

    InlineTextFormatter {
        id: formatter
        document: edit.textDocument
        linkColor: edit.theme.palette.accent
        codeBackground: edit.theme.palette.accentWash
        codeSize: edit.paneFont.callout
        mutedColor: edit.theme.palette.muted
        router: edit.router
        highlight: edit.highlight
    }
    TextMenu {
        theme: edit.theme
        target: edit
    }
    HoverHandler {
        cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
