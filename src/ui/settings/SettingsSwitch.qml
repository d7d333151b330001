import QtQuick
import Ostrel.Core
import Ostrel.Ui

// A labelled switch of the settings pages that always shows `value` (the
// store's): a click reports `switchedTo(on)` and the switch is bound back to
// `value`, so a refused or failed save shows the server's value again.
FormSwitchRow {
    id: row
    property bool value
    signal switchedTo(bool on)

    checked: value
    onToggled: {
        const on = checked;
        checked = Qt.binding(() => row.value);
        switchedTo(on);
    }
}
