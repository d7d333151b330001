import QtQuick
import Ostrel.Core
import Ostrel.Ui

// The mark of the lead agent: a crown in the warning colour.
SymbolIcon {
    id: mark
    required property Themed theme

    symbol: "crown"
    size: 11
    color: theme.palette.warn
    Accessible.role: Accessible.Graphic
    Accessible.name: "Lead agent"
}
