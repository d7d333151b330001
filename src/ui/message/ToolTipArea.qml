import QtQuick
import Ostrel.Ui

// Hover help over an area that takes no clicks of its own. While the
// pointer is over it (`hovered`), a costly help text can be worked out.
HelpArea {
    property string text
    help: text
}
