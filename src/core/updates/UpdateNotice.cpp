/*
 * Chooses the one notice to show from a snapshot of inputs and words it. The app's version is
 * tried first, and the server's is looked at only when there is no app version or it was
 * dismissed.
 */
#include "updates/UpdateNotice.h"

#include "model/ServerState.h"

namespace ostrel {

std::optional<UpdateNotice> UpdateNotice::choose(const Inputs& inputs)
{
    if (inputs.appVersion && *inputs.appVersion != inputs.dismissedApp)
        return UpdateNotice{Target::app, std::nullopt, *inputs.appVersion};

    std::optional<QString> version;
    if (!inputs.skipServer && inputs.serverUpdate && inputs.serverUpdate->available)
        version = inputs.serverUpdate->latest;
    // An unset dismissed version never equals a real one, so nothing is hidden until a dismissal;
    // a later version differs and shows again.
    if (!version || version == inputs.dismissedServer)
        return std::nullopt;

    std::optional<QString> name;
    // The machine's name wins over the environment's; blank ones are passed over, and the name may
    // stay unset.
    for (const auto& candidate : {inputs.serverMachine, inputs.environmentName}) {
        if (candidate && !candidate->trimmed().isEmpty()) {
            name = candidate->trimmed();
            break;
        }
    }
    return UpdateNotice{Target::server, name, *version};
}

QString UpdateNotice::composeText() const
{
    const QString head = QStringLiteral("Ostrel v") + version;
    if (target == Target::app)
        return head + QStringLiteral(" is available");
    if (!name)
        return head + QStringLiteral(" is available for the server. Update the Ostrel app on its computer.");
    return head + QStringLiteral(" is available for ") + *name + QStringLiteral(". Update the Ostrel app on ") + *name
        + u'.';
}

QString UpdateNotice::composeTitle() const
{
    return QStringLiteral("Update \u00B7 v") + version;
}

} // namespace ostrel
