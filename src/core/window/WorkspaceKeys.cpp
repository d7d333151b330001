/*
 * Turns the page's list of shortcuts into checked entries for the views, and turns key events into
 * a script that runs in the page. receiveShortcuts() validates the message, builds a fresh list
 * and hands it to setNamed(), which notifies only on a difference. In the other direction
 * pressShortcut() makes an event from text, and press() wraps it with pressScript() and runs it in
 * the current page.
 */
#include "window/WorkspaceKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QVariantMap>

#include "model/Characters.h"
#include "window/Shortcuts.h"

namespace ostrel {

std::optional<WorkspaceShortcut> WorkspaceShortcut::fromEntry(const QJsonValue& entry)
{
    // An entry that is no object reads as an empty one, so both values come out undefined and fail
    // the text check.
    const QJsonValue shortcut = entry.toObject().value(QStringLiteral("shortcut"));
    const QJsonValue label = entry.toObject().value(QStringLiteral("label"));
    if (!shortcut.isString() || !label.isString())
        return std::nullopt;
    if (!Shortcuts::isWorkspaceShortcut(shortcut.toString()))
        return std::nullopt;
    return WorkspaceShortcut{shortcut.toString(), firstCharacters(label.toString(), maxLabel)};
}

WorkspaceKeys::WorkspaceKeys(QObject* parent) : QObject(parent) {}

QVariantList WorkspaceKeys::namedList() const
{
    QVariantList out;
    for (const WorkspaceShortcut& entry : m_named)
        out.append(QVariantMap{{"shortcut", entry.shortcut}, {"label", entry.label}});
    return out;
}

void WorkspaceKeys::setNamed(QList<WorkspaceShortcut> named)
{
    if (named == m_named)
        return;
    m_named = std::move(named);
    emit namedChanged();
}

void WorkspaceKeys::receiveShortcuts(const QJsonValue& body)
{
    // An ignored message leaves the earlier list in place; to empty it the page sends
    // {"shortcuts": []}.
    if (!body.isObject() || body.toObject().isEmpty())
        return;
    const QJsonValue shortcuts = body.toObject().value(QStringLiteral("shortcuts"));
    if (!shortcuts.isArray())
        return;
    const QJsonArray entries = shortcuts.toArray();
    // One entry that is no object rejects the whole message, even past the first 100, while an
    // object with bad fields is only skipped below.
    for (const QJsonValue& entry : entries)
        if (!entry.isObject())
            return;
    QList<WorkspaceShortcut> named;
    QSet<QString> seen;
    // The limit counts entries read, not kept: if 5 of the first 100 are bad, 95 remain and the
    // 101st does not move up.
    for (qsizetype i = 0; i < entries.size() && i < maxEntries; ++i) {
        std::optional<WorkspaceShortcut> made = WorkspaceShortcut::fromEntry(entries.at(i));
        // A repeated shortcut keeps its first entry: the palette tells entries apart by it.
        if (!made || seen.contains(made->shortcut))
            continue;
        seen.insert(made->shortcut);
        named.append(*made);
    }
    setNamed(std::move(named));
}

QString WorkspaceKeys::pressScript(const QJsonObject& event)
{
    const QString json = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    // The checks before the call make the script do nothing while the page has no press function.
    // For {"key":"k"} the call ends in press({"key":"k"}).
    return QStringLiteral("window.ostrel && window.ostrel.press && window.ostrel.press(") + json + u')';
}

void WorkspaceKeys::press(const QJsonObject& event)
{
    if (!m_page)
        return;
    // The page's own world and main frame; nothing waits for the answer.
    m_page->runScript(pressScript(event), WorkspacePage::mainWorld);
}

void WorkspaceKeys::pressShortcut(const QString& text)
{
    press(Shortcuts::pageEvent(text));
}

} // namespace ostrel
