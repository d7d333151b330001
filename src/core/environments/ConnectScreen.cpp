/*
 * Derives the connect screen's texts, status and menu from the bound ScreenState on each read and
 * stores none of them. Changes in the followed fields are funnelled into one signal, which makes
 * the view read everything again. status decides which case applies, and the status text and
 * footnote build on it. Removing and selecting are passed on to the ScreenState.
 */
#include "environments/ConnectScreen.h"

#include <QVariantMap>

#include "api/OstrelClient.h"
#include "common/Following.h"

namespace ostrel {

ConnectScreen::ConnectScreen(QObject* parent)
    : QObject(parent)
{
}

void ConnectScreen::setState(ScreenState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Every text here follows a handful of fields; one signal keeps the
    // view's bindings simple and the screen is small.
    follow(m_stateConnections, state, this, &ConnectScreen::changed, &ScreenState::environmentsChanged,
           &ScreenState::selectedIdChanged, &ScreenState::activeChanged, &ScreenState::pinnedChanged,
           &ScreenState::unpairedChanged, &ScreenState::connectErrorChanged, &ScreenState::serverURLChanged);
    emit stateChanged();
    // The texts notify through changed, not stateChanged, so without this they would still show
    // the previous state's values.
    emit changed();
}

QString ConnectScreen::title() const
{
    if (m_state && m_state->hasActive())
        return m_state->activeName();
    return QStringLiteral("Ostrel");
}

// The order of the checks is the priority: unpaired wins over everything, and the local server
// comes before the connection error, so a failing local server still reads as connecting and gets
// no footnote.
ConnectScreen::Status ConnectScreen::status() const
{
    if (!m_state)
        return Status::Connecting;
    if (m_state->unpaired())
        return Status::Unpaired;
    if (const auto active = m_state->active(); active && active->url == localURL())
        return Status::LocalServer;
    if (!m_state->connectError().isEmpty())
        return Status::Failed;
    return Status::Connecting;
}

QString ConnectScreen::statusText() const
{
    switch (status()) {
    case Status::Unpaired:
        return QStringLiteral("This computer is no longer paired with this Ostrel. Pair it again to use it here.");
    case Status::Failed:
        // m_state is set here, since status answers Connecting without one.
        return m_state->connectError();
    case Status::LocalServer:
    case Status::Connecting:
        break;
    }
    const QUrl url = m_state ? m_state->serverURL() : QUrl();
    // With no address known, the line reads "Connecting to Ostrel…".
    const QString where = url.isEmpty() ? QStringLiteral("Ostrel") : url.toString(QUrl::FullyEncoded);
    return QStringLiteral("Connecting to ") + where + QStringLiteral("…");
}

QString ConnectScreen::footnote() const
{
    if (status() == Status::Failed)
        return QStringLiteral("Still trying. This window connects as soon as Ostrel answers.");
    return {};
}

bool ConnectScreen::showsSwitch() const
{
    // With a single environment there is nothing to switch to.
    return m_state && m_state->environmentCount() >= 2;
}

bool ConnectScreen::showsAddRemove() const
{
    return m_state && !m_state->pinned();
}

QString ConnectScreen::removeTitle() const
{
    const QString name = m_state && m_state->hasActive() ? m_state->activeName() : QStringLiteral("this environment");
    return QStringLiteral("Remove ") + name + QStringLiteral(" from this device?");
}

// Static and free of the screen's state, so the result depends on its arguments alone. With "a"
// selected and both "a" and "b" needing the user, only b's title gains the "needs you" suffix, and
// a gets the checkmark.
QList<ConnectScreen::MenuEntry> ConnectScreen::menuEntries(const QList<EnvironmentEntry>& environments,
                                                          const QString& selectedId)
{
    QList<MenuEntry> out;
    for (const EnvironmentEntry& e : environments) {
        // An empty selectedId means no selection, so it must not match an entry whose id is empty
        // too.
        const bool selected = !selectedId.isEmpty() && e.id == selectedId;
        MenuEntry entry{e.id, e.name, {}, selected};
        if (!selected && e.needsYou)
            entry.title += QStringLiteral(" · needs you");
        // Selection is tested first: a selected loopback server shows the checkmark, not the
        // computer.
        if (selected)
            entry.symbol = QStringLiteral("checkmark");
        else if (OstrelClient::isLoopback(e.url))
            entry.symbol = QStringLiteral("desktopcomputer");
        else
            entry.symbol = QStringLiteral("network");
        out.append(entry);
    }
    return out;
}

QVariantList ConnectScreen::menu() const
{
    QVariantList out;
    if (!m_state)
        return out;
    for (const MenuEntry& e : menuEntries(m_state->environments(), m_state->selectedId())) {
        // MenuEntry is a plain struct whose fields QML cannot read, hence a map for each entry.
        // The keys are the names the view looks up, so renaming one breaks it without a compile
        // error.
        out.append(QVariantMap{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("title"), e.title},
            {QStringLiteral("symbol"), e.symbol},
            {QStringLiteral("selected"), e.selected},
        });
    }
    return out;
}

void ConnectScreen::removeActive()
{
    if (!m_state)
        return;
    if (const auto active = m_state->active())
        m_state->remove(active->id);
}

void ConnectScreen::select(const QString& id)
{
    if (m_state)
        m_state->select(id);
}

} // namespace ostrel
