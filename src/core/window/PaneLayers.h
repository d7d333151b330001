#pragma once
// PaneLayers: the layers behind one pane (agents, chat or Workspace), from
// the server-kept pane effects and background picture: the theme's `bg`, the
// shared background picture (blurred, and more saturated under glass), a tint
// at the pane's opacity, and the glass highlight. Without a picture and a
// tint the pane is just its own colour.
//
// A plain value; `make` is pure and safe on any thread. The values are
// applied as they come, without clamping.

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "model/ServerSettings.h"
#include "settings/Palette.h"
#include "window/WideLayout.h"

namespace ostrel {

struct PaneLayers {
    Q_GADGET
    QML_VALUE_TYPE(paneLayers)
    Q_PROPERTY(bool plain MEMBER plain CONSTANT)
    Q_PROPERTY(QColor paneColor MEMBER paneColor CONSTANT)
    Q_PROPERTY(QColor base MEMBER base CONSTANT)
    Q_PROPERTY(bool picture MEMBER picture CONSTANT)
    Q_PROPERTY(double saturation MEMBER saturation CONSTANT)
    Q_PROPERTY(double blur MEMBER blur CONSTANT)
    Q_PROPERTY(QColor tint MEMBER tint CONSTANT)
    Q_PROPERTY(double tintOpacity MEMBER tintOpacity CONSTANT)
    Q_PROPERTY(bool glass MEMBER glass CONSTANT)

public:
    bool plain = true;        // only `paneColor`, opaque; nothing below applies
    QColor paneColor;         // the pane's own colour
    QColor base;              // the bottom layer: the palette's bg
    bool picture = false;     // the background picture shows
    double saturation = 1;    // of the picture
    double blur = 0;          // radius of the picture's blur, in points
    QColor tint;              // opaque; drawn at `tintOpacity`
    double tintOpacity = 1;
    bool glass = false;       // the white highlight and hairline on top
    bool operator==(const PaneLayers&) const = default;

    // The pane's own colour: agents → rail, chat → panel, workspace → bg.
    static QColor paneColorOf(const Palette& palette, BackgroundPane pane);
    static PaneLayers make(const ServerSettings& settings, BackgroundPane pane, const Palette& palette,
                           bool pictureShown, bool reduceTransparency);
};

// The QML face of the pane rules: the layers of PaneBackground and the wide
// layout's pane widths.
class PaneStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Pane { Agents, Chat, Workspace };
    Q_ENUM(Pane)

    using QObject::QObject;

    Q_INVOKABLE static ostrel::PaneLayers layers(const ostrel::ServerSettings& settings, ostrel::PaneStyle::Pane pane,
                                                 const ostrel::Palette& palette, bool pictureShown,
                                                 bool reduceTransparency);
    // The chat and rail widths for a wide layout of `width` and the stored
    // widths (AppUI's railWidth and chatWidth).
    Q_INVOKABLE static ostrel::PaneWidths paneWidths(double width, double railWidth, double chatWidth)
    {
        return WideLayout::paneWidths(width, railWidth, chatWidth);
    }
    // What a pane shows before a store has settings.
    Q_INVOKABLE static ostrel::ServerSettings defaultSettings() { return {}; }
    // The background picture's address, given the store's (empty when none
    // is set or the store has no connection); empty while reduce
    // transparency is on.
    Q_INVOKABLE static QUrl pictureURL(const QUrl& background, bool reduceTransparency);
};

} // namespace ostrel
