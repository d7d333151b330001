/*
 * Decides from its arguments alone what a key does in the settings sheet and when a page counts as
 * another one; no state is kept between calls.
 */
#include "settingspages/SettingsKeys.h"

#include <Qt>

namespace ostrel {

std::optional<SettingsTab> nextSettingsTab(SettingsTab current, int qtKey, const QList<SettingsTab>& listed)
{
    if (listed.isEmpty())
        return std::nullopt;
    // An unlisted tab gives -1, raised to 0. With three tabs, Down then goes to index 1 and Up
    // wraps to index 2.
    const qsizetype at = std::max<qsizetype>(listed.indexOf(current), 0);
    switch (qtKey) {
    case Qt::Key_Up:
        return listed.at(at == 0 ? listed.size() - 1 : at - 1);
    case Qt::Key_Down:
        return listed.at(at + 1 == listed.size() ? 0 : at + 1);
    case Qt::Key_Home:
        return listed.first();
    case Qt::Key_End:
        return listed.last();
    default:
        return std::nullopt;
    }
}

SlashKeyOutcome slashKeyOutcome(const QString& text, int qtModifiers, bool inTextField, bool recordingShortcut)
{
    // Shift is left out of the mask because some keyboard layouts need it to type "/".
    if (qtModifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return SlashKeyOutcome::pass;
    if (text != u"/" || inTextField)
        return SlashKeyOutcome::pass;
    return recordingShortcut ? SlashKeyOutcome::swallow : SlashKeyOutcome::focusSearch;
}

QString settingsPageIdentity(SettingsTab tab, const QString& environmentId)
{
    const QString name = QString::number(int(tab));
    // The id is left out here, so choosing another environment keeps the same identity.
    if (tab == SettingsTab::environments)
        return name;
    return name + u'/' + environmentId;
}

} // namespace ostrel
