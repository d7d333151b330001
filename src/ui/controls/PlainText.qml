import QtQuick

// A text of the app's own: plain text (never read as rich text), and in the
// accessibility tree as static text named by its words, so that a screen
// reader reads every sentence, title and label a window shows. A control's
// own words (a button's label, the texts of a row that names itself) stay
// a bare Text inside the control, which the reader hears as its name.
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
