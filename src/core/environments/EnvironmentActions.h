#pragma once
// EnvironmentActions: what the welcome screen asks of the saved environments.
// Each operation either adds or selects an environment, or fails with the one
// sentence the screen shows. Called on the main thread; each may suspend.

#include <optional>

#include <QString>
#include <QStringView>
#include <qcoro/qcorotask.h>

namespace ostrel {

// A typed address of only spaces and tabs is never sent; the address rules
// trim the rest.
inline bool isBlankAddress(QStringView text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

class EnvironmentActions {
public:
    virtual ~EnvironmentActions() = default;

    // Turns on the server of this computer and selects its environment,
    // making it as "This Computer" when it is not saved yet. The error's sentence
    // on failure.
    virtual QCoro::Task<std::optional<QString>> runOnThisComputer() = 0;

    // Adds the environment at an address exactly as typed (or selects it when
    // it is saved already). The error's sentence on failure.
    virtual QCoro::Task<std::optional<QString>> add(QString address) = 0;

    // Asks whether a server answers at this computer's own address and, when
    // one does, selects its environment as with `runOnThisComputer`. False when
    // none answers; the failure is not shown.
    virtual QCoro::Task<bool> adoptRunningServer() = 0;
};

} // namespace ostrel
