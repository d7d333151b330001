import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One markdown block: paragraph, heading, code, list, quote, table or rule.
// The block's view is made here rather than by a Loader: a Loader reads its
// item's natural width on every change, and for a wrapping text that means
// laying the whole text out a second time, unwrapped, on every streamed
// delta. The natural width is read only when `natural` asks for it. The
// views themselves come from the text's shared `parts`, made only for the
// block's own kind.
Item {
    id: blockView
    required property Themed theme
    required property PaneFont paneFont
    required property real textSize
    // The views of block kinds (MarkdownView's).
    required property QtObject parts
    property LinkRouter router
    property string highlight
    property markdownBlock blockData
    // The document and the block's place in it: a paragraph, heading or
    // quote follows its text there, in C++ (`blockData` may hold an older
    // text of such a block).
    property MarkdownDocument document
    property int blockIndex: -1
    // Whether the block is as wide as its content (a bubble) rather than
    // filling its width.
    property bool natural: false
    readonly property int kind: blockData.kind
    // The view of the block, made for its kind; for a drawn paragraph or
    // heading that became selectable, the selectable text.
    readonly property Item item: made && made.textItem ? made.textItem : made
    property Item made: null
    property bool completed: false

    implicitWidth: !made || !natural ? 0 : made.naturalWidth !== undefined ? made.naturalWidth : made.implicitWidth
    implicitHeight: made ? made.implicitHeight : 0

    function componentOf(kind) {
        switch (kind) {
        case MessageRules.BlockKind.Heading: return parts.heading
        case MessageRules.BlockKind.Code: return parts.code
        case MessageRules.BlockKind.List: return parts.list
        case MessageRules.BlockKind.Quote: return parts.quote
        case MessageRules.BlockKind.Table: return parts.table
        case MessageRules.BlockKind.Rule: return parts.rule
        default: return parts.paragraph
        }
    }
    function remake() {
        const old = made
        if (old) {
            made = null
            old.visible = false
            old.destroy()
        }
        const next = componentOf(kind).createObject(blockView, { block: blockView })
        // Asked for here, the natural width is worked out before the binding
        // below reads it, not while it does.
        if (natural)
            next.implicitWidth
        made = next
    }
    // Puts the selectable text in the place of a drawn one, for good: the
    // pointer came over it, a search marks it or a screen reader reads it.
    function liven(painted) {
        if (painted.textItem === null)
            painted.textItem = parts.liveText.createObject(painted, { block: blockView, painted: painted })
    }
    onKindChanged: {
        if (completed)
            remake()
    }
    Component.onCompleted: {
        completed = true
        remake()
    }
}
