#pragma once
// What a reply's activity list shows, and the braille spinner of a streaming
// reply: its frame for the time elapsed and whether it runs at all. Plain
// values and pure functions, any thread.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Message.h"

namespace ostrel {

// One reported step as a line: the label, then the detail in monospace.
struct StepLine {
    Q_GADGET
    QML_VALUE_TYPE(stepLine)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    QString label;
    QString detail; // empty: the label alone, without a trailing space
    bool operator==(const StepLine&) const = default;
};

struct ActivityLayout {
    Q_GADGET
    QML_VALUE_TYPE(activityLayout)
    Q_PROPERTY(bool live READ live)
    Q_PROPERTY(bool single READ single)
    Q_PROPERTY(bool folded READ folded)
    Q_PROPERTY(QList<StepLine> steps MEMBER steps)
    Q_PROPERTY(StepLine last MEMBER last)
    Q_PROPERTY(QString stepNumber MEMBER stepNumber)
    Q_PROPERTY(QString foldTitle MEMBER foldTitle)
    Q_PROPERTY(QString foldHint MEMBER foldHint)

public:
    // none: no steps; live: the spinner and the latest step; single: the one
    // finished step; folded: "N steps" that opens to all of them.
    enum class Form { none, live, single, folded };
    Q_ENUM(Form)

    Form form = Form::none;
    QList<StepLine> steps;
    StepLine last;
    QString stepNumber; // "· step 3" while live with two steps or more
    QString foldTitle;  // "5 steps"
    QString foldHint;   // "Shows the steps" / "Hides the steps"

    bool live() const { return form == Form::live; }
    bool single() const { return form == Form::single; }
    bool folded() const { return form == Form::folded; }

    static StepLine stepLine(const Activity& activity);
    static ActivityLayout make(const Message& message, bool open);

    bool operator==(const ActivityLayout&) const = default;
};

namespace braillespinner {

inline constexpr double frameSeconds = 0.08;

// The glyph for the seconds elapsed since the spinner started: "⠋" under
// reduced motion or for a time that is not a positive finite number.
QString frame(double elapsedSeconds, bool reduceMotion);

// A spinner ticks only while it can be seen and motion is allowed.
bool running(bool reduceMotion, bool onScreen, bool windowShown, bool paneCovered, bool appInBackground);

} // namespace braillespinner

} // namespace ostrel
