import QtQuick

// The prompt an empty text field or area shows, always as plain text: an
// agent's name such as "<i>x</i>" shows its tags, never markup (the field's
// own placeholder reads its text as rich text). Put it inside the field and
// leave the field's placeholderText empty; it takes the field's padding,
// font and placeholder colour.
Text {
    // A TextField or TextArea.
    required property Item target

    x: target.leftPadding
    y: target.topPadding
    width: Math.max(0, target.width - target.leftPadding - target.rightPadding)
    height: Math.max(0, target.height - target.topPadding - target.bottomPadding)
    textFormat: Text.PlainText
    font: target.font
    color: target.placeholderTextColor
    verticalAlignment: target.verticalAlignment
    elide: Text.ElideRight
    visible: target.length === 0 && target.preeditText === ""
    // The field carries the name; the prompt is not read a second time.
    Accessible.ignored: true
}
