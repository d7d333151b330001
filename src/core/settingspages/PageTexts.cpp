/*
 * Builds small wordings from plain values, and a computer's name from the first source that has
 * one.
 */
#include "settingspages/PageTexts.h"

#include "environments/Environments.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

QString countedNoun(qint64 count, const QString& noun)
{
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString deviceSymbol(const QString& name)
{
    // iphone is the fallback, so an empty or unrelated name gets it too.
    return name.contains(QLatin1String("ipad"), Qt::CaseInsensitive) ? QStringLiteral("ipad")
                                                                      : QStringLiteral("iphone");
}

QString serverMachineName(const OstrelStore* store, const Environments* environments)
{
    std::optional<QString> machine = store ? store->server()->machine() : std::nullopt;
    // A machine name that is present but empty is kept; only an absent one falls through.
    if (!machine && environments) {
        if (auto active = environments->activeEnvironment())
            machine = active->name;
    }
    return machine.value_or(QStringLiteral("that computer"));
}

} // namespace ostrel
