pragma Singleton
import QtQuick

// Addresses of the symbol pictures: `source("chevron.up", ink)` is what an
// Image or a control's icon.source reads to draw that symbol in that colour.
QtObject {
    function source(symbol, tint) {
        return "image://symbol/" + symbol + "/" + tint.toString().slice(1);
    }
}
