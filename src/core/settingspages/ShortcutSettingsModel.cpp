/*
 * Builds the rows of the shortcuts page and turns recorded key presses into saved bindings. Inputs
 * are read afresh by gather(), describe() makes a page from them, and update() keeps that page and
 * signals only a difference. A press runs from eventFilter() through handleKey() to setShortcut(),
 * which parts by action: app ids go to the server settings through saveOverrides(), other ids to
 * the Environments object through saveEnvironmentShortcuts(). While m_recording holds an id,
 * setRecording() keeps the event filter and the store's flag in step with it.
 */
#include "settingspages/ShortcutSettingsModel.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "common/Following.h"
#include "settingspages/SettingsChanges.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

const QStringList appGroups{QStringLiteral("General"), QStringLiteral("Agents"), QStringLiteral("Workspace")};

QString takenText(const QString& text, const QString& label)
{
    return Shortcuts::displayText(text) + QStringLiteral(" is already ") + label
           + QStringLiteral(". Change or remove that one first.");
}

// Serves both kinds of action: `bindings` gives the keys to show, `map` the stored entries. An
// action without a binding reads as an empty string and shows "None". While recording, the prompt
// takes the cap's place, but `bound` and the accessible name still tell the saved keys.
ShortcutRow rowOf(const Shortcuts::Action& action, const Shortcuts::Bindings& bindings, const Shortcuts::Map& map,
                  const QString& recording)
{
    ShortcutRow row;
    row.id = action.id;
    row.label = action.label;
    row.recording = recording == action.id;
    const QString binding = bindings.value(action.id);
    row.bound = !binding.isEmpty();
    const QString shown = Shortcuts::displayText(binding);
    row.keyCap = row.recording ? QStringLiteral("Press keys…") : row.bound ? shown : QStringLiteral("None");
    // An entry counts even when it holds no keys: an action whose shortcut was removed with
    // Backspace can still be reset.
    row.resettable = map.contains(action.id);
    const std::optional<QString> fallback = Shortcuts::defaultShortcut(action.id);
    row.resetHelp = QStringLiteral("Back to ") + (fallback ? Shortcuts::displayText(*fallback) : QStringLiteral("none"));
    row.resetName = QStringLiteral("Reset ") + action.label;
    row.accessibleName = action.label + QStringLiteral(": ") + (row.bound ? shown : QStringLiteral("no shortcut"));
    row.accessibleHint = row.recording ? QStringLiteral("Press the new keys.") : QStringLiteral("Changes the shortcut.");
    return row;
}

QVariantMap rowMap(const ShortcutRow& row)
{
    return {
        {"id", row.id},
        {"label", row.label},
        {"keyCap", row.keyCap},
        {"bound", row.bound},
        {"recording", row.recording},
        {"resettable", row.resettable},
        {"resetHelp", row.resetHelp},
        {"resetName", row.resetName},
        {"accessibleName", row.accessibleName},
        {"accessibleHint", row.accessibleHint},
    };
}

bool isAppAction(const QString& id)
{
    for (const Shortcuts::Action& action : Shortcuts::actions())
        if (action.id == id)
            return true;
    return false;
}

} // namespace

ShortcutSettingsModel::ShortcutSettingsModel(QObject* parent) : QObject(parent) {}

// Qt drops a destroyed event filter by itself, but the store's flag would stay set if the model
// died while recording.
ShortcutSettingsModel::~ShortcutSettingsModel()
{
    pageGone();
}

QString ShortcutSettingsModel::footer()
{
    return QStringLiteral("Click a shortcut and press new keys. Backspace removes it, Escape keeps it. Ctrl+Shift with "
                          "any other key belongs to the Workspace: agents can give what they build its own shortcuts, "
                          "and they show in the command palette and the Workspace menu.");
}

ShortcutPage ShortcutSettingsModel::describe(const ShortcutPageInputs& in)
{
    ShortcutPage page;
    const Shortcuts::Bindings app = Shortcuts::appBindings(in.overrides);
    // App rows are enabled only with a workspace and no save running; the environment section
    // below needs neither.
    const bool appEnabled = in.hasWorkspace && in.savingIdle;
    for (const QString& group : appGroups) {
        ShortcutSection section{group, false, {}, appEnabled, {}};
        for (const Shortcuts::Action& action : Shortcuts::actions())
            if (action.group == group)
                section.rows.append(rowOf(action, app, in.overrides, in.recording));
        page.sections.append(section);
    }
    const Shortcuts::Bindings environment =
        Shortcuts::environmentBindings(in.environment, in.list, Shortcuts::texts(app));
    ShortcutSection kept{QStringLiteral("Environments"), true,
                         QStringLiteral("Kept on this device, so they work in every environment."), true, {}};
    for (const Shortcuts::Action& action : Shortcuts::environmentActions(in.list))
        kept.rows.append(rowOf(action, environment, in.environment, in.recording));
    page.sections.append(kept);
    page.customised = !in.overrides.isEmpty() || !in.environment.isEmpty();
    // Clearing environment entries alone needs no server save. With no overrides and a save
    // running the button stays enabled; with one override it waits until the save is done.
    page.resetAllEnabled = in.overrides.isEmpty() || in.savingIdle;
    return page;
}

// Works from the saved overrides in `in`, not from ones about to be saved. The comparison is plain
// string equality, so `canonical` must already be in normal form; setShortcut() calls
// Shortcuts::normalize() for this.
std::optional<QString> ShortcutSettingsModel::environmentConflict(const QString& canonical,
                                                                  const ShortcutPageInputs& in)
{
    const Shortcuts::Bindings environment = Shortcuts::environmentBindings(
        in.environment, in.list, Shortcuts::texts(Shortcuts::appBindings(in.overrides)));
    for (const Shortcuts::Action& action : Shortcuts::environmentActions(in.list)) {
        if (environment.value(action.id) == canonical)
            return takenText(canonical, action.label);
    }
    return std::nullopt;
}

void ShortcutSettingsModel::setStore(OstrelStore* store)
{
    if (store == m_store)
        return;
    // Recording can outlive a change of store: the old store's flag is lowered before the pointer
    // goes and the new one's is raised, so both agree with m_recording.
    if (m_store && !m_recording.isEmpty())
        m_store->setRecordingShortcut(false);
    m_store = store;
    if (m_store && !m_recording.isEmpty())
        m_store->setRecordingShortcut(true);
    follow(m_storeConnections, store, this, &ShortcutSettingsModel::update, &StoreServer::settingsChanged,
           &StoreServer::settingsSavingChanged, &StoreServer::workspaceChanged);
    emit inputsChanged();
    update();
}

void ShortcutSettingsModel::setEnvironments(Environments* environments)
{
    if (environments == m_environments)
        return;
    m_environments = environments;
    follow(m_environmentsConnections, environments, this, &ShortcutSettingsModel::update,
           &Environments::listChanged, &Environments::shortcutsChanged);
    emit inputsChanged();
    update();
}

// With no store the defaults stay, no workspace and an idle queue, so the app sections are listed
// but disabled.
ShortcutPageInputs ShortcutSettingsModel::gather() const
{
    ShortcutPageInputs in;
    if (m_store) {
        in.overrides = m_store->server()->settings().shortcuts;
        in.hasWorkspace = m_store->server()->workspace().has_value();
        in.savingIdle = m_store->server()->settingsSaving().isIdle();
    }
    if (m_environments) {
        in.environment = m_environments->shortcuts();
        in.list = m_environments->list();
    }
    in.recording = m_recording;
    return in;
}

// Comparing whole pages keeps `changed`, and the view's new read of the sections, to real
// differences.
void ShortcutSettingsModel::update()
{
    ShortcutPage page = describe(gather());
    if (page == m_page)
        return;
    m_page = std::move(page);
    emit changed();
}

QVariantList ShortcutSettingsModel::sections() const
{
    QVariantList out;
    for (const ShortcutSection& section : m_page.sections) {
        QVariantList rows;
        for (const ShortcutRow& row : section.rows)
            rows.append(rowMap(row));
        out.append(QVariantMap{{"title", section.title},
                               {"keptHere", section.keptHere},
                               {"footer", section.footer},
                               {"enabled", section.enabled},
                               {"rows", rows}});
    }
    return out;
}

void ShortcutSettingsModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void ShortcutSettingsModel::setRecording(const QString& id)
{
    if (id == m_recording)
        return;
    m_recording = id;
    if (m_store)
        m_store->setRecordingShortcut(!id.isEmpty());
    // While recording, every key press of the app comes here first.
    const bool filter = !id.isEmpty();
    // m_filtering says whether the filter is in place. Going straight from one row to another
    // keeps it; only a start or a stop touches the application object, which may already be gone
    // at shutdown.
    if (filter != m_filtering && QCoreApplication::instance()) {
        if (filter)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
        m_filtering = filter;
    }
    emit recordingChanged();
    update();
}

void ShortcutSettingsModel::startRecording(const QString& id)
{
    const ShortcutPageInputs in = gather();
    // An app shortcut cannot be recorded while a save runs; environment actions can, as they do
    // not use the queue.
    if (isAppAction(id) && !in.savingIdle)
        return;
    setError({});
    setRecording(m_recording == id ? QString() : id);
}

void ShortcutSettingsModel::pageGone()
{
    setRecording({});
}

void ShortcutSettingsModel::focusLeft(const QString& id)
{
    // Only the row being recorded counts: a late focus loss from the old row must not stop a
    // recording that has moved to another.
    if (!id.isEmpty() && id == m_recording)
        setRecording({});
}

bool ShortcutSettingsModel::movesFocus(int qtKey, int qtModifiers)
{
    const int held = qtModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shift is the one modifier allowed with Tab. Ctrl+Tab leaves Control after the mask, so it is
    // not a focus move and can be recorded.
    return (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) && (held & ~Qt::ShiftModifier) == 0;
}

bool ShortcutSettingsModel::handleKey(int qtKey, int qtModifiers)
{
    if (m_recording.isEmpty() || movesFocus(qtKey, qtModifiers))
        return false;
    const int held = qtModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Escape, Backspace and Delete have their special meaning only when pressed bare:
    // Ctrl+Backspace goes on to be recorded like other keys.
    if (held == 0) {
        if (qtKey == Qt::Key_Escape) {
            setRecording({});
            setError({});
            return true;
        }
        if (qtKey == Qt::Key_Backspace || qtKey == Qt::Key_Delete) {
            setShortcut(std::nullopt);
            return true;
        }
    }
    // A modifier pressed on its own names no key yet.
    if (!Shortcuts::keyName(qtKey))
        return true;
    applyRecordedKeys(Shortcuts::textFromKeyEvent(qtKey, held));
    return true;
}

void ShortcutSettingsModel::applyRecordedKeys(const std::optional<QString>& text)
{
    if (!text) {
        setError(holdText());
        return;
    }
    if (Shortcuts::isWorkspaceShortcut(*text)) {
        setError(Shortcuts::workspaceSentence());
        return;
    }
    setShortcut(text);
}

// A text of nullopt is stored as an entry without keys, which differs from having no entry: the
// first removes the shortcut, the second brings back the default. Environment ids are finished in
// saveEnvironmentShortcuts(); app ids must pass validateOverrides() and then the check against the
// environment bindings before anything is saved.
void ShortcutSettingsModel::setShortcut(const std::optional<QString>& text)
{
    const QString id = m_recording;
    if (id.isEmpty())
        return;
    const ShortcutPageInputs in = gather();
    if (!isAppAction(id)) {
        Shortcuts::Map map = in.environment;
        map.insert(id, text);
        saveEnvironmentShortcuts(map, id);
        return;
    }
    Shortcuts::Map next = in.overrides;
    next.insert(id, text);
    auto cleaned = Shortcuts::validateOverrides(next);
    if (!cleaned) {
        setError(cleaned.error().message);
        return;
    }
    if (text) {
        if (const std::optional<QString> canonical = Shortcuts::normalize(*text)) {
            if (const std::optional<QString> conflict = environmentConflict(*canonical, in)) {
                setError(*conflict);
                return;
            }
        }
    }
    // Up to here a refusal returns with recording still on, so other keys can be pressed at once.
    // It ends before the save, so a failed save shows its error with no row recording.
    setRecording({});
    saveOverrides(cleaned.value());
}

// Recording ends only after a valid map is stored, so a refusal leaves the row waiting for other
// keys. setShortcuts() comes before save(), which takes no map of its own.
void ShortcutSettingsModel::saveEnvironmentShortcuts(const Shortcuts::Map& map, const QString& edited)
{
    setError({});
    if (!m_environments)
        return;
    const ShortcutPageInputs in = gather();
    auto cleaned = Shortcuts::validateEnvironmentShortcuts(map, in.list, Shortcuts::appBindings(in.overrides), edited);
    if (!cleaned) {
        setError(cleaned.error().message);
        return;
    }
    m_environments->setShortcuts(cleaned.value());
    m_environments->save();
    setRecording({});
}

// Gives nullptr when the save was not taken. A result means only that it was taken; the outcome
// comes later.
std::shared_ptr<SettingsSave> ShortcutSettingsModel::saveOverrides(const Shortcuts::Map& map)
{
    setError({});
    SettingsChanges::Saved saved = SettingsChanges(m_store).setShortcuts(map);
    if (!saved) {
        // A refusal is shown by the status line, with the save that runs.
        if (saved.error().kind != SettingsFailure::Kind::saveRefused)
            setError(saved.error().text);
        return nullptr;
    }
    return saved.value();
}

// Dropping the entry brings the default back, and an environment action may have taken those keys
// meanwhile, so they are checked like new ones. If an app action moved from its default X to Y and
// an environment action then took X, the reset is refused until X is free again.
void ShortcutSettingsModel::resetShortcut(const QString& id)
{
    const ShortcutPageInputs in = gather();
    if (!isAppAction(id)) {
        Shortcuts::Map map = in.environment;
        map.remove(id);
        saveEnvironmentShortcuts(map, id);
        return;
    }
    Shortcuts::Map next = in.overrides;
    next.remove(id);
    auto cleaned = Shortcuts::validateOverrides(next);
    if (!cleaned) {
        setError(cleaned.error().message);
        return;
    }
    if (const std::optional<QString> fallback = Shortcuts::defaultShortcut(id)) {
        if (const std::optional<QString> conflict = environmentConflict(*fallback, in)) {
            setError(*conflict);
            return;
        }
    }
    saveOverrides(cleaned.value());
}

void ShortcutSettingsModel::resetAll()
{
    setError({});
    const ShortcutPageInputs in = gather();
    // With no overrides or no workspace, the environment map is cleared at once and no server save
    // is started.
    if (!in.hasWorkspace || in.overrides.isEmpty()) {
        clearEnvironmentShortcuts();
        return;
    }
    SettingsChanges::Saved saved = SettingsChanges(m_store).setShortcuts({});
    if (!saved) {
        if (saved.error().kind != SettingsFailure::Kind::saveRefused)
            setError(saved.error().text);
        return;
    }
    // This computer's shortcuts go only once the server took the app's.
    QPointer<ShortcutSettingsModel> self(this);
    // The save can end after the page is gone, so the callback holds a guarded pointer instead of
    // `this`. A failed outcome leaves the environment map as it was.
    saved.value()->whenDone([self](const SettingsOutcome& outcome) {
        if (self && outcome)
            self->clearEnvironmentShortcuts();
    });
}

void ShortcutSettingsModel::clearEnvironmentShortcuts()
{
    if (m_environments) {
        m_environments->setShortcuts({});
        m_environments->save();
    }
    setRecording({});
}

bool ShortcutSettingsModel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_recording.isEmpty())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (movesFocus(key->key(), int(key->modifiers())))
            return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so no shortcut of a window, a menu or a page fires.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // A press reaches its window before any item; it goes no further.
        if (watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            handleKey(key->key(), int(key->modifiers()));
        }
        // Presses aimed at anything but a window are swallowed without being handled, so one press
        // is not recorded twice. The answer of handleKey() is not needed, as focus keys have left
        // above.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace ostrel
