/*
 * Turns facts about the process into one verdict, then words that verdict twice: a short sentence
 * for the page, and a longer line for standard error that opens with the same sentence. No state
 * is kept between calls, so standardError needs the same facts that decide judged, or the paths it
 * names won't fit the verdict.
 */
#include "settings/WebEngineStart.h"

namespace ostrel {

namespace {

const QString noSandboxSwitch = QStringLiteral("--no-sandbox");

} // namespace

bool WebEngineStart::sandboxOff(const Facts& facts)
{
    return facts.sandboxVariable || facts.engineSwitches.contains(noSandboxSwitch);
}

WebEngineStart::Verdict WebEngineStart::decide(const Facts& facts)
{
    // The engine looks for its helper before anything else.
    if (!facts.helperFound)
        return Verdict::noHelper;
    // Root alone is no refusal: root with --no-sandbox among the switches gets starts, while root
    // with neither the switch nor the variable gets asRoot.
    if (facts.root && !sandboxOff(facts))
        return Verdict::asRoot;
    return Verdict::starts;
}

QString WebEngineStart::sentence(Verdict verdict)
{
    switch (verdict) {
    case Verdict::starts:
        return {};
    case Verdict::noHelper:
        return QStringLiteral("The Workspace can’t be shown because the web engine’s helper program is missing.");
    case Verdict::asRoot:
        return QStringLiteral("The Workspace can’t be shown while Ostrel runs as the root user.");
    }
    return {};
}

QByteArray WebEngineStart::standardError(Verdict verdict, const Facts& facts)
{
    QString why;
    switch (verdict) {
    case Verdict::starts:
        return {};
    case Verdict::noHelper:
        why = QStringLiteral("It is not at %1. Set QTWEBENGINEPROCESS_PATH to where it is installed.")
                  .arg(facts.helperSearched.join(QStringLiteral(", ")));
        break;
    case Verdict::asRoot:
        why = QStringLiteral("The web engine keeps server pages in a sandbox, which doesn’t start for root. Start "
                             "Ostrel as another user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to show the pages "
                             "without the sandbox.");
        break;
    }
    return (sentence(verdict) + u' ' + why + u'\n').toUtf8();
}

} // namespace ostrel
