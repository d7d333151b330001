/*
 * Derives from a message's steps and status the form its activity list takes with the texts for
 * it, and picks the spinner's glyph from the elapsed time. Results depend on the arguments alone.
 */
#include "message/ActivityLayout.h"

#include <cmath>

namespace ostrel {

StepLine ActivityLayout::stepLine(const Activity& activity)
{
    return StepLine{activity.label, activity.detail.value_or(QString())};
}

ActivityLayout ActivityLayout::make(const Message& message, bool open)
{
    ActivityLayout l;
    const qsizetype n = message.activity.size();
    if (n == 0)
        return l;
    for (const Activity& a : message.activity)
        l.steps.append(stepLine(a));
    l.last = l.steps.last();
    // Tested before the count, so the only step of a streaming reply is live, not single. Its
    // number stays empty until a second step arrives.
    if (message.status == MessageStatus::streaming) {
        l.form = Form::live;
        if (n >= 2)
            l.stepNumber = QStringLiteral("· step ") + QString::number(n);
    } else if (n == 1) {
        l.form = Form::single;
    } else {
        l.form = Form::folded;
        l.foldTitle = QString::number(n) + QStringLiteral(" steps");
        // The hint names what a click would do next, hence the opposite of the current state.
        l.foldHint = open ? QStringLiteral("Hides the steps") : QStringLiteral("Shows the steps");
    }
    return l;
}

namespace braillespinner {

QString frame(double elapsedSeconds, bool reduceMotion)
{
    static const QString frames[] = {
        QStringLiteral("⠋"), QStringLiteral("⠙"), QStringLiteral("⠹"), QStringLiteral("⠸"), QStringLiteral("⠼"),
        QStringLiteral("⠴"), QStringLiteral("⠦"), QStringLiteral("⠧"), QStringLiteral("⠇"), QStringLiteral("⠏"),
    };
    if (reduceMotion || !std::isfinite(elapsedSeconds) || elapsedSeconds <= 0)
        return frames[0];
    // std::round halves away from zero; fmod keeps huge times exact enough.
    const double index = std::fmod(std::round(elapsedSeconds / frameSeconds), 10.0);
    // The remainder lies between 0 and 9, so it fits the table. At 0.88 seconds, 11 frames have
    // passed and index 1 is shown.
    return frames[int(index)];
}

bool running(bool reduceMotion, bool onScreen, bool windowShown, bool paneCovered, bool appInBackground)
{
    return !reduceMotion && onScreen && windowShown && !paneCovered && !appInBackground;
}

} // namespace braillespinner

} // namespace ostrel
