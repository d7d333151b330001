/*
 * Turns shortcuts into one canonical text, such as "Mod+Alt+E", and works out which action has
 * which text. Typed text goes through `normalize` and key presses through `keyName` and
 * `makeText`; both write the modifiers in the same order, so shortcuts can be compared as plain
 * strings. In an override map a missing id means the default, an entry without text means switched
 * off, and a text replaces the default. The validators clean such a map and refuse clashes, and
 * the binding methods then merge it with the defaults, the app's before the environments', whose
 * default gives way.
 */
#include "Shortcuts.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace ostrel::Shortcuts {

namespace {

// The modifier names of canonical text. Mod stands for the Ctrl key here and Ctrl for the Super
// key, as `displayText`, `keySequence` and `textFromKeyEvent` map them; "Mod+K" is therefore shown
// as "Ctrl+K".
const QString kMod = QStringLiteral("Mod");
const QString kCtrl = QStringLiteral("Ctrl");
const QString kAlt = QStringLiteral("Alt");
const QString kShift = QStringLiteral("Shift");

QString notUnderstood(const QString& text)
{
    return text + QStringLiteral(" is not a shortcut Ostrel understands. Use Ctrl, Super or Alt with a key.");
}

QString unknownId(const QString& id)
{
    return QStringLiteral("There is no shortcut called ") + id + QLatin1Char('.');
}

// Expects canonical text, because `displayText` finds the modifiers by their exact names.
QString taken(const QString& text, const QString& label)
{
    return displayText(text) + QStringLiteral(" is already ") + label
           + QStringLiteral(". Change or remove that one first.");
}

// One user-perceived character (a letter with its combining marks counts as one).
bool isOneCharacter(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.size() == 1)
        return true;
    // The text is one character when the first grapheme boundary after the start is also its end.
    // An e followed by a combining accent has size 2 and its boundary at 2, while "ab" has its
    // boundary at 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return finder.toNextBoundary() == text.size();
}

// The shifted characters of a US keyboard and their unshifted keys.
const QHash<QString, QString>& shiftedKeys()
{
    // Lets `makeText` store the key rather than the character it produced: Shift with "!" becomes
    // "Shift+1". Letters need no entry, as they are stored in upper case either way.
    static const QHash<QString, QString> table{
        {"!", "1"}, {"@", "2"}, {"#", "3"}, {"$", "4"},  {"%", "5"}, {"^", "6"},  {"&", "7"},
        {"*", "8"}, {"(", "9"}, {")", "0"}, {"<", ","},  {">", "."}, {"?", "/"},  {":", ";"},
        {"\"", "'"}, {"{", "["}, {"}", "]"}, {"|", "\\"}, {"_", "-"}, {"+", "="}, {"~", "`"},
    };
    return table;
}

const QHash<QString, QString>& codeNames()
{
    // The `code` values web pages expect for keys that are neither letters nor digits; `pageEvent`
    // builds those two kinds itself.
    static const QHash<QString, QString> table{
        {",", "Comma"},        {".", "Period"},    {"/", "Slash"}, {";", "Semicolon"},
        {"'", "Quote"},        {"[", "BracketLeft"}, {"]", "BracketRight"}, {"\\", "Backslash"},
        {"-", "Minus"},        {"=", "Equal"},     {"`", "Backquote"}, {"Space", "Space"},
    };
    return table;
}

// How this desktop names the keys that have a name.
const QHash<QString, QString>& keyDisplayNames()
{
    static const QHash<QString, QString> table{
        {"Escape", "Esc"},       {"ArrowUp", "Up"},     {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"},   {"ArrowRight", "Right"}, {"PageUp", "Page Up"},
        {"PageDown", "Page Down"},
    };
    return table;
}

// Qt's names of the named keys in a key sequence.
const QHash<QString, QString>& sequenceKeys()
{
    static const QHash<QString, QString> table{
        {"Enter", "Return"}, {"Escape", "Esc"},     {"Backspace", "Backspace"}, {"Delete", "Del"},
        {"Tab", "Tab"},      {"Space", "Space"},    {"ArrowUp", "Up"},          {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"}, {"ArrowRight", "Right"}, {"Home", "Home"},      {"End", "End"},
        {"PageUp", "PgUp"},  {"PageDown", "PgDown"},
    };
    return table;
}

const QHash<int, QString>& qtKeyNames()
{
    static const QHash<int, QString> table = [] {
        // Return and the keypad's Enter share one name. Qt reports Shift+Tab as Backtab, so that
        // maps to Tab too, and the Shift is still taken from the event's modifiers.
        QHash<int, QString> names{
            {Qt::Key_Return, "Enter"},  {Qt::Key_Enter, "Enter"},    {Qt::Key_Escape, "Escape"},
            {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Delete, "Delete"}, {Qt::Key_Tab, "Tab"},
            {Qt::Key_Backtab, "Tab"},   {Qt::Key_Space, "Space"},    {Qt::Key_Left, "ArrowLeft"},
            {Qt::Key_Right, "ArrowRight"}, {Qt::Key_Down, "ArrowDown"}, {Qt::Key_Up, "ArrowUp"},
            {Qt::Key_Home, "Home"},     {Qt::Key_End, "End"},        {Qt::Key_PageUp, "PageUp"},
            {Qt::Key_PageDown, "PageDown"},
        };
        // Qt numbers the function keys in a row, so the offset from F1 gives the others: n = 12 is
        // Key_F1 + 11, which is F12.
        for (int n = 1; n <= 12; ++n)
            names.insert(Qt::Key_F1 + n - 1, QStringLiteral("F%1").arg(n));
        return names;
    }();
    return table;
}

// The modifier a spelling stands for, or empty.
QString modifierOf(const QString& part)
{
    const QString lower = part.toLower();
    // The spelling "meta" means Mod, in line with the metaKey of `pageEvent`. It is not Qt's Meta,
    // which `keySequence` writes for Ctrl.
    if (lower == u"mod" || lower == u"cmd" || lower == u"meta" || lower == u"command")
        return kMod;
    if (lower == u"ctrl" || lower == u"control")
        return kCtrl;
    if (lower == u"alt" || lower == u"opt" || lower == u"option")
        return kAlt;
    if (lower == u"shift")
        return kShift;
    return {};
}

bool isEnvironmentUuidId(const QString& id)
{
    const QString prefix = QString::fromLatin1(environmentPrefix);
    if (!id.startsWith(prefix))
        return false;
    const QString rest = id.mid(prefix.size());
    // The length keeps out the form with braces, which QUuid would also parse, and the null id is
    // refused. Letter case is not checked, so an id in lower case passes here although
    // `environmentActionId` writes upper case.
    return rest.size() == 36 && !QUuid::fromString(rest).isNull();
}

// The map's ids: first those of `known` in their order, then the others sorted.
QStringList orderedIds(const Map& map, const QList<Action>& known)
{
    // The validators stop at the first bad entry, so this order decides which refusal the user
    // sees when several entries are wrong.
    QStringList ids;
    QSet<QString> seen;
    for (const Action& action : known) {
        if (map.contains(action.id)) {
            ids.append(action.id);
            seen.insert(action.id);
        }
    }
    for (auto it = map.keyBegin(); it != map.keyEnd(); ++it) {
        if (!seen.contains(*it))
            ids.append(*it);
    }
    return ids;
}

// Normalises one text entry: the canonical text, none when it equals the
// default, or the refusal.
Result<std::optional<QString>, ShortcutError> cleanText(const QString& text, const std::optional<QString>& fallback)
{
    // Normalising comes first because both later checks compare exact names. For the command
    // palette "cmd+k" becomes "Mod+K", equals the default and yields none, so the caller stores
    // nothing and the action keeps following its default.
    const std::optional<QString> canonical = normalize(text);
    if (!canonical)
        return ShortcutError{notUnderstood(text)};
    if (isWorkspaceShortcut(*canonical))
        return ShortcutError{workspaceSentence()};
    if (fallback && *fallback == *canonical)
        return std::optional<QString>();
    return canonical;
}

} // namespace

QString workspaceSentence()
{
    return QStringLiteral("Ctrl+Shift shortcuts are kept for the Workspace. Choose another.");
}

bool isWorkspaceShortcut(const QString& text)
{
    // Needs canonical text: "cmd+shift+k" would not match before `normalize` has made it
    // "Mod+Shift+K". Further modifiers make no difference, so "Mod+Alt+Shift+K" counts as well.
    const Parts parts = split(text);
    return parts.modifiers.contains(kMod) && parts.modifiers.contains(kShift);
}

// The order of this table has effects beyond display: `validateOverrides` goes through it when
// looking for clashes, and the earlier action counts as the holder of a text.
const QList<Action>& actions()
{
    static const QList<Action> table = [] {
        const QString general = QStringLiteral("General");
        const QString agents = QStringLiteral("Agents");
        const QString workspace = QStringLiteral("Workspace");
        QList<Action> list{
            {"palette", "Command palette", general},     {"settings", "Settings", general},
            {"focusMessage", "Write a message", general}, {"connect", "Add an agent", general},
            {"usage", "Usage limits", general},
        };
        for (int n = 1; n <= 10; ++n)
            list.append({QStringLiteral("agent%1").arg(n), QStringLiteral("Go to agent %1").arg(n), agents});
        list.append({
            {"nextAgent", "Next agent", agents},
            {"previousAgent", "Previous agent", agents},
            {"agentSettings", QStringLiteral("This agent\u2019s settings"), agents},
            {"stop", QStringLiteral("Stop this agent\u2019s reply"), agents},
            {"newSession", QStringLiteral("This agent\u2019s session"), agents},
            {"toggleView", "Switch between chat and Workspace", workspace},
            {"history", "Version history", workspace},
            {"logs", "Logs", workspace},
            {"reload", "Reload the Workspace", workspace},
        });
        return list;
    }();
    return table;
}

const Bindings& defaults()
{
    static const Bindings table = [] {
        Bindings map{{"palette", "Mod+K"}, {"settings", "Mod+,"}, {"usage", "Mod+U"}};
        // The remainder puts the tenth agent on the 0 key: agent1 gets "Mod+1", agent9 "Mod+9" and
        // agent10 "Mod+0". Actions without an entry in this map start with no shortcut.
        for (int n = 1; n <= 10; ++n)
            map.insert(QStringLiteral("agent%1").arg(n), QStringLiteral("Mod+%1").arg(n % 10));
        return map;
    }();
    return table;
}

QString environmentActionId(const QUuid& id)
{
    // Ids are compared as strings, so the case has to be fixed in one place. QUuid writes lower
    // case; without the conversion, stored ids in upper case would no longer match.
    return QString::fromLatin1(environmentPrefix) + id.toString(QUuid::WithoutBraces).toUpper();
}

// Built anew for the given list, since the labels carry the environments' names. The list's order
// also settles which environment holds a text when two ask for the same one.
QList<Action> environmentActions(const QList<SavedEnvironment>& list)
{
    const QString group = QStringLiteral("Environments");
    QList<Action> out{
        {"switchEnvironment", "Switch environment", group},
        {"nextEnvironment", "Next environment", group},
        {"previousEnvironment", "Previous environment", group},
    };
    for (const SavedEnvironment& environment : list)
        out.append({environmentActionId(environment.id), QStringLiteral("Go to ") + environment.name, group});
    return out;
}

const Bindings& environmentDefaults()
{
    // This default may meet an app shortcut the user has set to the same text;
    // `environmentBindings` then leaves it out.
    static const Bindings table{{"switchEnvironment", "Mod+Alt+E"}};
    return table;
}

const QStringList& namedKeys()
{
    // These spellings are the canonical ones: `normalize` replaces a differently cased name by the
    // one found here, and the other key tables are looked up with exactly these strings.
    static const QStringList table = [] {
        QStringList keys{"Enter", "Escape",   "Backspace", "Delete", "Tab",    "Space",  "ArrowUp",
                         "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"};
        for (int n = 1; n <= 12; ++n)
            keys.append(QStringLiteral("F%1").arg(n));
        return keys;
    }();
    return table;
}

const QSet<QString>& systemKeys()
{
    static const QSet<QString> table{"Z", "V", "R", "T", "N", "W", "Q", "[", "]", "Tab",
                                     "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
                                     "Home", "End", "PageUp", "PageDown", "Backspace", "Delete"};
    return table;
}

Parts split(const QString& text)
{
    // A plus sign is both the separator and a possible key, so the two forms that end in the key
    // "+" are taken out first. "Mod++" loses its last two characters and leaves "Mod" with the key
    // "+".
    if (text == u"+")
        return {{}, QStringLiteral("+")};
    if (text.endsWith(u"++"))
        return {text.chopped(2).split(QLatin1Char('+'), Qt::SkipEmptyParts), QStringLiteral("+")};
    // Empty parts are kept so that `normalize` can refuse them: "Mod+" has an empty key and "+K"
    // an empty modifier. Splitting gives at least one part even for empty text, so taking the last
    // one is always possible.
    QStringList parts = text.split(QLatin1Char('+'), Qt::KeepEmptyParts);
    const QString key = parts.takeLast();
    return {parts, key};
}

std::optional<QString> normalize(const QString& text)
{
    const Parts parts = split(text);
    if (parts.key.isEmpty())
        return std::nullopt;
    QSet<QString> held;
    for (const QString& part : parts.modifiers) {
        const QString modifier = modifierOf(part);
        // Two spellings of one modifier count as a repeat, so "cmd+mod+K" is refused, as is a word
        // that is no modifier.
        if (modifier.isEmpty() || held.contains(modifier))
            return std::nullopt;
        held.insert(modifier);
    }
    // Shift by itself is not enough, since Shift with a letter is ordinary typing.
    if (!held.contains(kMod) && !held.contains(kCtrl) && !held.contains(kAlt))
        return std::nullopt;

    QString key;
    if (isOneCharacter(parts.key)) {
        key = parts.key.toUpper();
    } else {
        // Names match in any case but are stored as the table spells them: "escape" becomes
        // "Escape". A longer text that is not in the table is refused.
        for (const QString& name : namedKeys()) {
            if (name.compare(parts.key, Qt::CaseInsensitive) == 0)
                key = name;
        }
        if (key.isEmpty())
            return std::nullopt;
    }
    // A blank would pass as one character; the space bar has to be written as "Space".
    for (const QChar c : key) {
        if (c.isSpace())
            return std::nullopt;
    }

    // Writing the modifiers in a fixed order gives one text per shortcut: "shift+alt+ctrl+k" and
    // "Ctrl+Alt+Shift+K" both end as the latter. The comparisons with defaults and the clash
    // checks depend on this.
    QStringList out;
    for (const QString& modifier : {kMod, kCtrl, kAlt, kShift}) {
        if (held.contains(modifier))
            out.append(modifier);
    }
    out.append(key);
    return out.join(QLatin1Char('+'));
}

QString displayText(const QString& text)
{
    const Parts parts = split(text);
    QStringList out;
    static const std::pair<QString, QString> names[] = {
        {kMod, QStringLiteral("Ctrl")}, {kCtrl, QStringLiteral("Super")},
        {kAlt, QStringLiteral("Alt")},  {kShift, QStringLiteral("Shift")},
    };
    // Follows the order of `names`, not that of the text, and leaves out modifiers it does not
    // know. "Mod+Alt+ArrowUp" reads "Ctrl+Alt+Up".
    for (const auto& [part, name] : names) {
        if (parts.modifiers.contains(part))
            out.append(name);
    }
    out.append(keyDisplayNames().value(parts.key, parts.key));
    return out.join(QLatin1Char('+'));
}

std::optional<QString> keySequence(const QString& text)
{
    const Parts parts = split(text);
    QString key;
    // The table goes first because Qt has its own words for several keys: "Ctrl+Enter" becomes
    // "Meta+Return". A key that is neither in the table nor a single character gives none.
    if (auto found = sequenceKeys().constFind(parts.key); found != sequenceKeys().constEnd())
        key = *found;
    else if (isOneCharacter(parts.key))
        key = parts.key.toUpper();
    else
        return std::nullopt;
    QStringList out;
    static const std::pair<QString, QString> names[] = {
        {kMod, QStringLiteral("Ctrl")}, {kCtrl, QStringLiteral("Meta")},
        {kAlt, QStringLiteral("Alt")},  {kShift, QStringLiteral("Shift")},
    };
    for (const auto& [part, name] : names) {
        if (parts.modifiers.contains(part))
            out.append(name);
    }
    out.append(key);
    return out.join(QLatin1Char('+'));
}

// Describes the shortcut with the field names of a web page's keyboard event. "Mod+K" gives key
// "k", code "KeyK" and metaKey true; Mod is reported as metaKey even though it is the Ctrl key on
// this desktop.
QJsonObject pageEvent(const QString& text)
{
    const Parts parts = split(text);
    const QString& key = parts.key;
    QString code = key;
    QString name = key;
    if (isOneCharacter(key)) {
        // Taking the front is allowed because `isOneCharacter` has already refused an empty key.
        // The size tests below keep characters made of several code units out of the letter and
        // digit forms.
        const QChar first = key.front();
        if (key.size() == 1 && first.isLetter())
            code = QStringLiteral("Key") + key.toUpper();
        else if (key.size() == 1 && first.isDigit())
            code = QStringLiteral("Digit") + key;
        else
            code = codeNames().value(key, key);
        name = key.toLower();
    } else if (key == u"Space") {
        code = QStringLiteral("Space");
        // Pages name the space bar by the character it types, while its code stays the word.
        name = QStringLiteral(" ");
    }
    return QJsonObject{
        {"key", name},
        {"code", code},
        {"metaKey", parts.modifiers.contains(kMod)},
        {"ctrlKey", parts.modifiers.contains(kCtrl)},
        {"altKey", parts.modifiers.contains(kAlt)},
    };
}

std::optional<QString> makeText(const QString& key, bool command, bool control, bool option, bool shift)
{
    // The same rule as in `normalize`: Shift alone does not make a shortcut.
    if ((!command && !control && !option) || key.isEmpty())
        return std::nullopt;
    QString name = key;
    if (isOneCharacter(key)) {
        // A blank is replaced by its name, as `normalize` refuses text that contains one.
        if (key == u" ")
            name = QStringLiteral("Space");
        else if (shift && shiftedKeys().contains(key))
            name = shiftedKeys().value(key);
        else
            name = key.toUpper();
    }
    QStringList out;
    if (command)
        out.append(kMod);
    if (control)
        out.append(kCtrl);
    if (option)
        out.append(kAlt);
    if (shift)
        out.append(kShift);
    out.append(name);
    return out.join(QLatin1Char('+'));
}

std::optional<QString> keyName(int qtKey)
{
    // Comes before the Latin-1 range because the named keys, Space among them, must get their
    // canonical names. Whatever is in neither, such as a modifier pressed alone, gives none.
    if (auto found = qtKeyNames().constFind(qtKey); found != qtKeyNames().constEnd())
        return *found;
    // Qt names a printable key by its Latin-1 character.
    if (qtKey > 0x20 && qtKey <= 0xff) {
        const QChar c(qtKey);
        if (c.isPrint())
            return QString(c).toUpper();
    }
    return std::nullopt;
}

std::optional<QString> textFromKeyEvent(int qtKey, int qtModifiers)
{
    const std::optional<QString> name = keyName(qtKey);
    if (!name)
        return std::nullopt;
    // Qt's Control goes in as `command` and its Meta as `control`, which is what makes Mod the
    // Ctrl key. Ctrl+Shift+1 on a US keyboard arrives as "!" and comes out as "Mod+Shift+1".
    return makeText(*name, (qtModifiers & Qt::ControlModifier) != 0, (qtModifiers & Qt::MetaModifier) != 0,
                    (qtModifiers & Qt::AltModifier) != 0, (qtModifiers & Qt::ShiftModifier) != 0);
}

QString label(const QString& id)
{
    // Looks through the app's actions alone; for other ids, an environment's included, the id
    // itself comes back.
    for (const Action& action : actions()) {
        if (action.id == id)
            return action.label;
    }
    return id;
}

std::optional<QString> defaultShortcut(const QString& id)
{
    if (auto found = defaults().constFind(id); found != defaults().constEnd())
        return *found;
    if (auto found = environmentDefaults().constFind(id); found != environmentDefaults().constEnd())
        return *found;
    return std::nullopt;
}

bool isEnvironmentAction(const QString& id)
{
    // A well-formed environment id is enough; whether a saved environment has it is not looked up.
    return id == u"switchEnvironment" || id == u"nextEnvironment" || id == u"previousEnvironment"
           || isEnvironmentUuidId(id);
}

Bindings appBindings(const Map& overrides)
{
    Bindings out;
    // Goes through the known actions rather than the overrides, so an unknown id in the map has no
    // effect.
    for (const Action& action : actions()) {
        if (auto entry = overrides.constFind(action.id); entry != overrides.constEnd()) {
            // An entry without text ends here on purpose: the shortcut was switched off, and
            // falling through to the default would bring it back.
            if (entry->has_value())
                out.insert(action.id, **entry);
        } else if (auto fallback = defaults().constFind(action.id); fallback != defaults().constEnd()) {
            out.insert(action.id, *fallback);
        }
    }
    return out;
}

Bindings environmentBindings(const Map& map, const QList<SavedEnvironment>& list, const QSet<QString>& taken)
{
    Bindings out;
    for (const Action& action : environmentActions(list)) {
        if (auto entry = map.constFind(action.id); entry != map.constEnd()) {
            // A text set by the user is used even when it is in `taken`, because
            // `validateEnvironmentShortcuts` has the task of refusing clashes. The default is held
            // back instead, so it never competes with an app shortcut.
            if (entry->has_value())
                out.insert(action.id, **entry);
        } else if (auto fallback = environmentDefaults().constFind(action.id);
                   fallback != environmentDefaults().constEnd() && !taken.contains(*fallback)) {
            out.insert(action.id, *fallback);
        }
    }
    return out;
}

Bindings allBindings(const Bindings& app, const Bindings& environment)
{
    Bindings out = app;
    for (auto it = environment.constBegin(); it != environment.constEnd(); ++it) {
        // Compares action ids, not texts: where both maps have an id, the app's entry stays.
        if (!out.contains(it.key()))
            out.insert(it.key(), it.value());
    }
    return out;
}

QSet<QString> texts(const Bindings& bindings)
{
    return QSet<QString>(bindings.cbegin(), bindings.cend());
}

// Works in three passes: clean each entry, drop the pointless ones, then look for clashes. The
// result is a map ready for `appBindings`, or the first refusal met.
Result<Map, ShortcutError> validateOverrides(const Map& overrides)
{
    QSet<QString> known;
    for (const Action& action : actions())
        known.insert(action.id);

    Map cleaned;
    for (const QString& id : orderedIds(overrides, actions())) {
        if (!known.contains(id))
            return ShortcutError{unknownId(id)};
        const std::optional<QString>& value = overrides.value(id);
        if (!value) {
            // Kept for now even if the action has no default; the pass below sorts those out.
            cleaned.insert(id, std::nullopt);
            continue;
        }
        auto text = cleanText(*value, defaults().contains(id) ? std::optional(defaults().value(id)) : std::nullopt);
        if (!text.ok())
            return text.error();
        if (text.value())
            cleaned.insert(id, text.value());
    }
    // Switching off an action that has no default says nothing, so such entries go. Erasing
    // already returns the following entry, which is why the iterator advances only in the other
    // branch.
    for (auto it = cleaned.begin(); it != cleaned.end();) {
        if (!it->has_value() && !defaults().contains(it.key()))
            it = cleaned.erase(it);
        else
            ++it;
    }

    // Clashes are sought in the merged result, since a new text can meet another action's default:
    // settings on "Mod+K" is refused because the command palette has it. Swapping "Mod+K" and
    // "Mod+," between the two in one map passes, as both changes are in place before the check.
    const Bindings effective = appBindings(cleaned);
    QHash<QString, QString> first; // text to the label of the first action that has it
    for (const Action& action : actions()) {
        auto binding = effective.constFind(action.id);
        if (binding == effective.constEnd())
            continue;
        if (auto holder = first.constFind(*binding); holder != first.constEnd())
            return ShortcutError{taken(*binding, *holder)};
        first.insert(*binding, action.label);
    }
    return cleaned;
}

// Cleans the map like `validateOverrides`, but checks clashes against the app's shortcuts too.
// `edited` names the action the user is changing now and makes its default strict.
Result<Map, ShortcutError> validateEnvironmentShortcuts(const Map& map, const QList<SavedEnvironment>& list,
                                                        const Bindings& appBindingsGiven,
                                                        const std::optional<QString>& edited)
{
    const QList<Action> allowed = environmentActions(list);
    QSet<QString> allowedIds;
    for (const Action& action : allowed)
        allowedIds.insert(action.id);

    Map cleaned;
    for (const QString& id : orderedIds(map, allowed)) {
        if (!allowedIds.contains(id)) {
            // Stored entries can outlive their environment, so a leftover must not block saving
            // the rest. It is dropped from the result; other unknown ids are refused.
            if (isEnvironmentUuidId(id))
                continue; // an environment that is gone, or an id not in upper case
            return ShortcutError{unknownId(id)};
        }
        const std::optional<QString> fallback = environmentDefaults().contains(id)
                                                    ? std::optional(environmentDefaults().value(id))
                                                    : std::nullopt;
        const std::optional<QString>& value = map.value(id);
        if (!value) {
            // Switching off is recorded only where a default would otherwise apply.
            if (fallback)
                cleaned.insert(id, std::nullopt);
            continue;
        }
        auto text = cleanText(*value, fallback);
        if (!text.ok())
            return text.error();
        if (text.value())
            cleaned.insert(id, text.value());
    }

    // Maps each text to the label of its holder. The app's shortcuts go in first, so an
    // environment's shortcut that meets one of them is the one refused.
    QHash<QString, QString> table;
    for (const Action& action : actions()) {
        if (auto binding = appBindingsGiven.constFind(action.id); binding != appBindingsGiven.constEnd())
            table.insert(*binding, action.label);
    }
    const QSet<QString> appTexts(appBindingsGiven.cbegin(), appBindingsGiven.cend());
    for (const Action& action : allowed) {
        QString text;
        if (auto entry = cleaned.constFind(action.id); entry != cleaned.constEnd()) {
            if (!entry->has_value())
                continue;
            text = **entry;
        } else if (auto fallback = environmentDefaults().constFind(action.id);
                   fallback != environmentDefaults().constEnd()) {
            // A default that the app has taken normally steps aside without complaint. For the
            // edited action it goes on to the check below and is refused: with Logs on
            // "Mod+Alt+E", choosing that text for "switchEnvironment" reports that Logs has it.
            // `cleanText` has already reduced such a choice to no entry, so `edited` is what tells
            // it from an untouched default.
            if (appTexts.contains(*fallback) && edited != action.id)
                continue;
            text = *fallback;
        } else {
            continue;
        }
        if (auto holder = table.constFind(text); holder != table.constEnd())
            return ShortcutError{taken(text, *holder)};
        // Later environments are checked against this one as well, so two of them on "Mod+Alt+1"
        // are refused at the second.
        table.insert(text, action.label);
    }
    return cleaned;
}

} // namespace ostrel::Shortcuts
