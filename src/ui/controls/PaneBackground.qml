import QtQuick
import QtQuick.Shapes
import Ostrel.Core
import Ostrel.Ui

// What is drawn behind a pane: its own colour, or, with a background picture
// or a tint, the theme's bg, this pane's part of the picture that covers the
// window, the tint at the pane's opacity and the glass highlight. Not read
// out.
Item {
    id: background
    required property Themed theme
    property OstrelStore store: null
    property int pane: PaneStyle.Chat
    // The window's content frame in window coordinates; empty: the pane's own.
    property rect windowFrame: Qt.rect(0, 0, 0, 0)

    // The store's settings; a view without a store may give its own.
    property serverSettings settings: store ? store.server.settings : PaneStyle.defaultSettings()
    readonly property url pictureURL: {
        // The address follows the settings and the connection.
        background.settings;
        background.store ? background.store.status : 0;
        return PaneStyle.pictureURL(background.store ? background.store.server.backgroundURL() : "",
                                    background.theme.reduceTransparency);
    }
    readonly property paneLayers layers: PaneStyle.layers(settings, pane, theme.palette, pictureURL.toString() !== "",
                                                          theme.reduceTransparency)
    // Where this pane sits in the window.
    readonly property point origin: {
        background.x;
        background.y;
        background.width;
        background.height;
        return background.mapToItem(null, 0, 0);
    }
    readonly property bool effects: GraphicsInfo.api !== GraphicsInfo.Software

    Accessible.ignored: true

    Rectangle {
        objectName: "paneColor"
        anchors.fill: parent
        visible: background.layers.plain
        color: background.layers.paneColor
    }

    Item {
        anchors.fill: parent
        visible: !background.layers.plain
        clip: true

        Rectangle {
            anchors.fill: parent
            color: background.layers.base
        }

        // The picture fills the window, and the pane shows its own part of it.
        Item {
            id: pictureLayer
            readonly property bool ownFrame: background.windowFrame.width <= 0 || background.windowFrame.height <= 0
            readonly property rect frame: ownFrame
                ? Qt.rect(background.origin.x, background.origin.y, background.width, background.height)
                : background.windowFrame
            visible: background.layers.picture && remotePicture.status === RemotePicture.Ready
            x: frame.x - background.origin.x
            y: frame.y - background.origin.y
            width: frame.width
            height: frame.height
            clip: true

            // Loaded through the app's bounded picture cache, never by the
            // QML engine itself, and held scaled to a window's size.
            RemotePicture {
                id: remotePicture
                services: Services
                store: background.store
                source: background.layers.picture ? background.pictureURL : ""
                maxSide: 2560
            }
            PictureCanvas {
                id: picture
                anchors.fill: parent
                image: remotePicture.image
                fillMode: PictureCanvas.PreserveAspectCrop
                visible: !background.effects
            }
            // The effects build their shaders when made: they are loaded
            // only where a picture is drawn through them.
            Loader {
                id: pictureEffects
                anchors.fill: parent
                active: background.effects && background.layers.picture
                source: "PictureEffects.qml"
            }
            Binding {
                target: pictureEffects.item
                property: "picture"
                value: picture
            }
            Binding {
                target: pictureEffects.item
                property: "saturation"
                value: background.layers.saturation
            }
            Binding {
                target: pictureEffects.item
                property: "blur"
                value: background.layers.blur
            }
        }

        Rectangle {
            objectName: "tint"
            anchors.fill: parent
            color: background.layers.tint
            opacity: background.layers.tintOpacity
        }

        // The glass: a white sheen from the top-left corner to the centre,
        // and a hairline inside the edge.
        Shape {
            anchors.fill: parent
            visible: background.layers.glass
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0
                    y1: 0
                    x2: background.width / 2
                    y2: background.height / 2
                    GradientStop {
                        position: 0
                        color: Qt.rgba(1, 1, 1, 0.14)
                    }
                    GradientStop {
                        position: 1
                        color: Qt.rgba(1, 1, 1, 0)
                    }
                }
                startX: 0
                startY: 0
                PathLine {
                    x: background.width
                    y: 0
                }
                PathLine {
                    x: background.width
                    y: background.height
                }
                PathLine {
                    x: 0
                    y: background.height
                }
                PathLine {
                    x: 0
                    y: 0
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: background.layers.glass
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
    }
}
