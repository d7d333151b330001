import QtQuick
import QtQuick.Window
import Ostrel.Core
import Ostrel.Ui

// A one-character spinner of braille dots. It ticks only while it can be
// seen: not when scrolled away (`onScreen`), its window is hidden, its pane is
// covered, the app is in the background, or motion is reduced; on resuming it
// shows the frame for the time elapsed since it started.
Item {
    id: spinner
    required property Themed theme
    required property PaneFont paneFont
    // The text style the spinner's glyph is set in: footnote or caption.
    property int style: PaneFont.Footnote
    property color color: theme.palette.muted
    property bool onScreen: true
    property bool paneCovered: false
    property bool reduceMotion: theme.reduceMotion
    readonly property bool windowShown: Window.window !== null && Window.window.visibility !== Window.Hidden
                                        && Window.window.visibility !== Window.Minimized
    readonly property bool running: MessageRules.spinnerRunning(reduceMotion, onScreen && visible, windowShown, paneCovered,
                                                                Qt.application.state === Qt.ApplicationHidden
                                                                || Qt.application.state === Qt.ApplicationSuspended)
    readonly property double start: Date.now()
    property string frame: MessageRules.spinnerFrame(0, reduceMotion)

    implicitWidth: sizer.implicitWidth
    implicitHeight: sizer.implicitHeight
    Accessible.ignored: true

    Text {
        textFormat: Text.PlainText
        id: sizer
        text: "⣿"
        font.family: "monospace"
        font.pixelSize: spinner.style === PaneFont.Caption ? spinner.paneFont.caption : spinner.paneFont.footnote
        opacity: 0
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: spinner.frame
        font: sizer.font
        color: spinner.color
    }
    Timer {
        interval: 80
        repeat: true
        running: spinner.running
        triggeredOnStart: true
        onTriggered: spinner.frame = MessageRules.spinnerFrame((Date.now() - spinner.start) / 1000, spinner.reduceMotion)
    }
}
