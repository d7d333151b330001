import QtQuick
import Ostrel.Ui

// The tip of a HelpArea, which makes it inside itself the first time it is
// wanted: its help, shown while the pointer is over the area.
PlainToolTip {
    required property HelpArea area
    text: area.help
    shown: area.hovered
}
