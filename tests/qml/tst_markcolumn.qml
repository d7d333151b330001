import QtQuick
import QtTest
import Ostrel.Ui
import Ostrel.TestSupport

// The resting marks of the message map drawn as one picture: one capsule per
// mark, on its row, and a gap where the map draws a mark itself.
Item {
    id: scene
    width: 200
    height: 200

    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    Component {
        id: columnComponent
        MarkColumn {
            width: 26
            height: 60
            count: 6
            spacing: 10
            markWidth: 3
            markHeight: 3
            markOpacity: 1
            color: "black"
        }
    }

    ViewTestCase {
        name: "MarkColumn"
        when: windowShown

        function dark(image, x, y) {
            return image.red(x, y) < 128;
        }

        function test_marksStandOnTheirRows_data() {
            return [
                { tag: "collapsed", width: 3, height: 3, skipped: [] },
                { tag: "widened, two left to the map", width: 8, height: 2, skipped: [1, 4] },
            ];
        }
        function test_marksStandOnTheirRows(data) {
            const column = createTemporaryObject(columnComponent, scene,
                                                 { markWidth: data.width, markHeight: data.height });
            column.skipped = data.skipped;
            TestWait.forFrame(column);
            const image = grabImage(column);
            for (let i = 0; i < column.count; ++i) {
                // Rows are 10 high; the capsule covers the pixel rows 3 to 5 (3 high) or 4 and 5 (2 high).
                const drawn = !data.skipped.includes(i);
                compare(dark(image, 10, 10 * i + 5), drawn, "mark " + i);
                compare(dark(image, 9 + data.width - 1, 10 * i + 4), drawn, "the end of mark " + i);
                verify(!dark(image, 10, 10 * i + 1), "above mark " + i);
                verify(!dark(image, 10, 10 * i + 8), "below mark " + i);
                verify(!dark(image, 9 + data.width + 1, 10 * i + 5), "past the end of mark " + i);
                verify(!dark(image, 7, 10 * i + 5), "before mark " + i);
            }
        }
    }
}
