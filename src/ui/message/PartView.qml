import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One placed part of a reply, drawn by the view of its kind.
Loader {
    id: view
    required property Themed theme
    required property message message
    required property part part
    required property PaneFont paneFont
    property OstrelStore store
    property LinkRouter router
    // The chat search's query (code parts mark it).
    property string highlight

    height: item ? item.implicitHeight : 0

    sourceComponent: {
        switch (part.type) {
        case MessageRules.PartType.Card: return card
        case MessageRules.PartType.Code: return code
        case MessageRules.PartType.Media: return media
        case MessageRules.PartType.Prompt: return prompt
        default: return null
        }
    }
    Component {
        id: prompt
        PromptView {
            width: view.width
            theme: view.theme
            paneFont: view.paneFont
            message: view.message
            prompt: view.part.prompt
            store: view.store
            router: view.router
        }
    }
    Component {
        id: card
        CardView {
            width: view.width
            theme: view.theme
            paneFont: view.paneFont
            part: view.part.card
            store: view.store
            router: view.router
        }
    }
    Component {
        id: code
        CodeBlock {
            width: view.width
            theme: view.theme
            paneFont: view.paneFont
            label: MessageRules.codePartLabel(view.part.code)
            code: view.part.code.code
            highlight: view.highlight
        }
    }
    Component {
        id: media
        MediaView {
            width: view.width
            theme: view.theme
            paneFont: view.paneFont
            part: view.part.media
            store: view.store
            router: view.router
        }
    }
}
