#pragma once
// Whether the web engine that shows the Workspace and draws its looks can
// start in this process. The engine ends the whole process, whatever the app
// was doing, when it cannot find its helper program or start its sandbox, so
// the app decides beforehand from facts it can read cheaply and, where the
// engine would fail, never starts it: the Workspace shows the sentence
// instead and looks fail with it.
//
// The engine refuses its sandbox to the root user, and pages from a server
// are not run without it unless the user turned it off themselves
// (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox among the engine's switches).
// A kernel that gives the sandbox no user namespaces is no reason: the engine
// then keeps its renderers under its system-call filter alone and goes on.
//
// Pure rules; the live facts are read once by the app (platform/linux/
// WebEngineFacts). Any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostrel {

class WebEngineStart {
public:
    WebEngineStart() = delete;

    struct Facts {
        // The real or the effective user is root.
        bool root = false;
        // QTWEBENGINE_DISABLE_SANDBOX is set, to any value (as the engine reads it).
        bool sandboxVariable = false;
        // The switches the engine reads: those of QTWEBENGINE_CHROMIUM_FLAGS
        // when it is set, else the arguments after --webEngineArgs.
        QStringList engineSwitches;
        // Where the engine looks for its helper program, in order, and
        // whether one of them is there.
        QStringList helperSearched;
        bool helperFound = true;
    };

    enum class Verdict {
        starts,
        noHelper,  // the helper program is nowhere the engine looks
        asRoot,    // the sandbox is on and the user is root
    };

    static Verdict decide(const Facts& facts);
    // Whether the user turned the engine's sandbox off.
    static bool sandboxOff(const Facts& facts);

    // What the Workspace shows and a look answers; empty when the engine starts.
    static QString sentence(Verdict verdict);
    // The line said on standard error once at launch, with what a person
    // needs to set it right; empty when the engine starts.
    static QByteArray standardError(Verdict verdict, const Facts& facts);
};

} // namespace ostrel
