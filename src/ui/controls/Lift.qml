import QtQuick

// Shifts its item up (negative y) or down without changing its layout; `y`
// is what an animation moves.
Translate {
}
