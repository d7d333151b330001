import QtQuick
import Ostrel.Core
import Ostrel.Ui

// One attached file shown as media: a video player, an audio row, or the
// attachment list for pictures and other files, with its caption. Players
// exist only in a normal launch; elsewhere they are drawn but never load.
Column {
    id: media
    required property Themed theme
    required property mediaPart part
    required property PaneFont paneFont
    property OstrelStore store
    property LinkRouter router
    readonly property mediaLayout layout: MessageRules.media(part, store ? store.hasClient() : false)
    readonly property url address: store ? store.attachmentURL(layout.file.id) : ""

    spacing: 4

    Loader {
        sourceComponent: {
            switch (media.layout.entry) {
            case MessageRules.MediaEntry.Removed: return removed
            case MessageRules.MediaEntry.Video: return video
            case MessageRules.MediaEntry.Audio: return audio
            case MessageRules.MediaEntry.Attachment: return attachment
            default: return null
            }
        }
        Component {
            id: removed
            RemovedFile {
                theme: media.theme
                paneFont: media.paneFont
                file: media.layout.file
            }
        }
        Component {
            id: video
            VideoBox {
                width: Math.min(420, media.width)
                theme: media.theme
                source: media.address
                name: media.layout.file.name
            }
        }
        Component {
            id: audio
            AudioRow {
                theme: media.theme
                paneFont: media.paneFont
                file: media.layout.file
                source: media.address
                router: media.router
            }
        }
        Component {
            id: attachment
            AttachmentList {
                theme: media.theme
                paneFont: media.paneFont
                attachments: [media.layout.file]
                store: media.store
                router: media.router
                trailing: false
                caption: media.layout.caption
            }
        }
    }
    TextEdit {
        id: captionText
        visible: media.layout.caption !== ""
        width: Math.min(implicitWidth, media.width)
        text: media.layout.caption
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: media.paneFont.footnote
        color: media.theme.palette.muted
        TextMenu {
            theme: media.theme
            target: captionText
        }
    }
}
