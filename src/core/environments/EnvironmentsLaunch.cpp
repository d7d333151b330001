// Environments: building the list at launch from what this device kept.

#include <QJsonArray>

#include "api/OstrelClient.h"
#include "environments/Environments.h"
#include "settings/Defaults.h"

namespace ostrel {

namespace {

// Kept lists are written as JSON; text holding the same JSON reads the same,
// as a hand-edited file or a launch argument would give it.
QJsonValue asJson(const QJsonValue& value)
{
    // Only text is parsed. Text that is not JSON becomes null, not undefined, so callers can still
    // tell a damaged value from a missing one.
    if (!value.isString())
        return value;
    auto parsed = json::parse(value.toString().toUtf8());
    return parsed ? *parsed : QJsonValue();
}

} // namespace

Environments::Inputs Environments::launchInputs(const LaunchGuard::Mode& mode, const Defaults& defaults)
{
    Inputs inputs;
    inputs.launchMode = mode.kind;
    // A launch kind other than fixture or normal gets neither a pinned address nor a server
    // argument.
    if (mode.kind == LaunchGuard::Mode::Kind::fixture && mode.fixture)
        inputs.pinned = mode.fixture->url;
    if (mode.kind == LaunchGuard::Mode::Kind::normal)
        inputs.serverArgument = readServerArgument(defaults);
    return inputs;
}

std::optional<QString> Environments::readServerArgument(const Defaults& defaults)
{
    // Reads the argument alone. A kept address must not come through here, or the constructor
    // would treat the launch as temporary.
    const QJsonValue value = defaults.argumentValue(QLatin1String(serverURLKey));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

Environments::Environments(Inputs inputs, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_pinned(m_inputs.pinned)
{
    Q_ASSERT(m_inputs.defaults && m_inputs.scheduler && m_inputs.keys && m_inputs.localServer);
    // Goes through the setter so that an empty probe is replaced by the real request.
    setProbe(m_inputs.probe);
    // Made before anything else can ask for a store, since every lookup falls back to it. It has
    // no address and no scope, and asks the broker for no folder.
    m_idle = makeSlot(std::nullopt, QString(), {}, false);

    std::optional<QUrl> temporaryURL;
    // A pinned address wins over the argument. An argument that does not normalize leaves this
    // empty, and the launch goes on with the saved list.
    if (!m_pinned && m_inputs.serverArgument)
        temporaryURL = OstrelClient::normalizeAddress(*m_inputs.serverArgument);
    m_temporary = temporaryURL.has_value();

    auto fresh = [](const QUrl& url) { return SavedEnvironment{QUuid::createUuid(), defaultName(url), url, {}}; };
    if (m_temporary) {
        // The saved list is not even read: this launch leaves it as it is.
        m_list = {fresh(*temporaryURL)};
    } else if (m_pinned) {
        const SavedList saved = readSavedList();
        const auto found = std::find_if(saved.list.begin(), saved.list.end(),
                                        [&](const SavedEnvironment& e) { return e.url == *m_pinned; });
        // A saved entry for the pinned server is reused with its id, name and pairing; the id is
        // also the scope of its store.
        m_list = {found != saved.list.end() ? *found : fresh(*m_pinned)};
    } else {
        const SavedList saved = readSavedList();
        // A saved empty list is usable too. A user who removed every server therefore keeps an
        // empty list, and the older single address is not consulted.
        if (saved.usable) {
            m_list = saved.list;
        } else if (const QJsonValue old = m_inputs.defaults->storedValue(QLatin1String(serverURLKey)); old.isString()) {
            if (auto url = OstrelClient::normalizeAddress(old.toString()))
                m_list = {fresh(*url)};
        }
    }

    std::optional<QUuid> active;
    // Runs after the list is filled, because the shortcut check is given the list.
    if (!m_temporary)
        readShortcutsAndActive(active);
    // The kept selection may name an environment that was dropped or is not part of this launch;
    // the first entry then takes its place.
    if (active && indexOf(*active))
        m_selection.setId(active);
    else if (!m_list.isEmpty())
        m_selection.setId(m_list.first().id);

    // The selection is settled first, since `makeStore` reads it to decide whether the store is on
    // screen.
    for (const SavedEnvironment& environment : std::as_const(m_list))
        m_stores.emplace(environment.id, makeStore(environment, sessionFor(environment.pairing)));
    // Recorded without a signal, as the starting point that `noteCurrentStore` compares with
    // later.
    m_shownStore = currentStore();
    // Writes a migrated address as a list and drops its old key. In a temporary launch `save`
    // returns at once.
    save();
}

Environments::SavedList Environments::readSavedList()
{
    const QJsonValue kept = m_inputs.defaults->storedValue(QLatin1String(listKey));
    // Nothing was ever kept, so there is nothing to set aside and the older address may be used.
    if (kept.isUndefined())
        return {};
    const QJsonValue value = asJson(kept);
    if (!value.isArray()) {
        // The value is kept in the form it was found, not as `asJson` parsed it, so unparsable
        // text survives.
        keepUnreadableListAside(kept);
        return {};
    }

    // One entry that does not read must not cost the others: each is read on
    // its own, and when any is dropped the whole value is kept aside first.
    SavedList out;
    bool whole = true;
    for (const QJsonValue& element : value.toArray()) {
        auto environment = json::read<SavedEnvironment>(element);
        // Ids key the stores, so two entries may not share one. The first is kept and the repeat
        // counts as not read.
        const bool duplicate = environment && std::any_of(out.list.begin(), out.list.end(), [&](const SavedEnvironment& e) {
                                   return e.id == environment->id;
                               });
        if (!environment || duplicate) {
            whole = false;
            continue;
        }
        out.list.append(std::move(environment).value());
    }
    if (!whole)
        keepUnreadableListAside(kept);
    // With three entries of which one is damaged, two are listed and the list is usable. With all
    // three damaged it is not, and the constructor tries the older address. An empty array is
    // whole and so usable.
    out.usable = whole || !out.list.isEmpty();
    return out;
}

void Environments::keepUnreadableListAside(const QJsonValue& value)
{
    Defaults& defaults = *m_inputs.defaults;
    QString key = QLatin1String(unreadableListKey);
    // Looks for the same value or a free key, and never overwrites another kept value. If the
    // plain key holds a different list, the next tried end in ".2", then ".3".
    for (int n = 2;; ++n) {
        const QJsonValue there = defaults.storedValue(key);
        // Without this, a list that stays damaged would take up a further key at each launch.
        if (there == value)
            return; // kept at an earlier launch
        if (there.isUndefined())
            break;
        key = QLatin1String(unreadableListKey) + u'.' + QString::number(n);
    }
    defaults.setValue(key, value);
}

void Environments::readShortcutsAndActive(std::optional<QUuid>& active)
{
    const Defaults& defaults = *m_inputs.defaults;
    const QJsonValue shortcuts = defaults.storedValue(QLatin1String(shortcutsKey));
    if (!shortcuts.isUndefined()) {
        // Shortcuts that do not read, or that the check refuses, leave the map empty; the save at
        // the end of the constructor then removes the key.
        if (auto decoded = json::read<Shortcuts>(asJson(shortcuts))) {
            if (!m_inputs.checkShortcuts)
                m_shortcuts = *decoded;
            else if (auto checked = m_inputs.checkShortcuts(*decoded, m_list))
                m_shortcuts = *checked;
        }
    }
    const QJsonValue activeText = defaults.storedValue(QLatin1String(activeKey));
    // Only a candidate: the constructor still checks that the id is in the list before selecting
    // it.
    if (activeText.isString())
        active = parseUuidText(activeText.toString());
}

} // namespace ostrel
