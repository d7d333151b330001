#pragma once
// ControlLooks: the rules that decide how the shared controls look in each state
// (text button styles, icon and round buttons, notices, the status dot), as
// plain functions of the palette and the control's state, and the QML
// singleton `ControlLooks` through which the controls in Ostrel.Ui ask for them.
//
// Stateless; the functions are safe on any thread. The singleton is made by
// the QML engine and holds nothing.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "settings/Palette.h"

namespace ostrel {

// Colours, dimming and whether the hover background shows, for one state of
// a text button.
struct TextButtonLook {
    Q_GADGET
    QML_VALUE_TYPE(textButtonLook)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(double opacity MEMBER opacity CONSTANT)

public:
    QColor text;   // invalid: the label keeps its own colour
    QColor fill;   // transparent: nothing behind the label
    QColor border; // transparent: no border
    double opacity = 1;
    bool operator==(const TextButtonLook&) const = default;
};

struct IconButtonLook {
    Q_GADGET
    QML_VALUE_TYPE(iconButtonLook)
    Q_PROPERTY(QColor icon MEMBER icon CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(bool highlighted MEMBER highlighted CONSTANT)
    Q_PROPERTY(double opacity MEMBER opacity CONSTANT)

public:
    QColor icon;
    QColor background; // transparent when not highlighted
    bool highlighted = false;
    double opacity = 1;
    bool operator==(const IconButtonLook&) const = default;
};

class ControlLooks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class ButtonStyle { Primary, Small, Chip, Pressed };
    Q_ENUM(ButtonStyle)
    // What the status dot shows: an agent's state, or unread for an idle
    // agent with replies the user has not seen.
    enum class DotState { Idle, Working, Asking, Waiting, Error, Unread };
    Q_ENUM(DotState)

    static constexpr double disabledOpacity = 0.45;
    static constexpr double pressedOpacity = 0.75;
    // The least contrast a disabled control's label keeps against its own
    // background.
    static constexpr double disabledContrast = 3.0;

    using QObject::QObject;

    // Primary and small buttons are dimmed when disabled, less so while
    // pressed; chips and pressed-style buttons never are.
    Q_INVOKABLE static double textButtonOpacity(ostrel::ControlLooks::ButtonStyle style, bool enabled, bool pressed);
    // `danger` counts only for the small style.
    Q_INVOKABLE static ostrel::TextButtonLook textButton(const ostrel::Palette& palette, ostrel::ControlLooks::ButtonStyle style,
                                                         bool enabled, bool pressed, bool danger = false);
    Q_INVOKABLE static ostrel::IconButtonLook iconButton(const ostrel::Palette& palette, bool active, bool marked,
                                                         bool enabled, bool hovering, bool pressed);

    // The contrast ratio of two opaque colours, from 1 (the same) to 21
    // (black on white), as text legibility is measured.
    static double contrast(const QColor& a, const QColor& b);
    // `text` when it reads on `background` at `minimum` contrast or better;
    // otherwise `text` moved the least way towards black (on a light
    // background) or white (on a dark one) that reaches it.
    Q_INVOKABLE static QColor legible(const QColor& text, const QColor& background, double minimum);

    // The contrast of `label` on `fill` when the control is drawn at
    // `opacity` over the opaque `pane` (a transparent fill shows the pane).
    static double fadedContrast(const QColor& label, const QColor& fill, const QColor& pane, double opacity);
    // The opacity a disabled control is drawn at: `disabledOpacity`, raised
    // only as far as it takes for `label` to keep `disabledContrast` against
    // the control's `fill` on every pane of the palette (a transparent fill
    // shows the pane). 1 when even that does not reach it.
    Q_INVOKABLE static double disabledOpacityFor(const ostrel::Palette& palette, const QColor& label, const QColor& fill);
    // The same for a label on one known background (a menu's).
    Q_INVOKABLE static double disabledOpacityOn(const QColor& label, const QColor& background);

    // The background of selected text: the theme's accent wash, deepened
    // towards the accent only as far as it takes to stand out from the
    // surface (1.5:1), so a selection is seen in every theme.
    Q_INVOKABLE static QColor selection(const ostrel::Palette& palette);

    // The round button's icon and ring colours.
    Q_INVOKABLE static QColor roundButtonIcon(const ostrel::Palette& palette, bool hovering);
    Q_INVOKABLE static QColor roundButtonRing(const ostrel::Palette& palette, bool hovering);

    static DotState dotState(AgentState state, bool unread);
    Q_INVOKABLE static QString dotLabel(ostrel::ControlLooks::DotState state);
};

} // namespace ostrel
