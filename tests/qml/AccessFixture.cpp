/*
 * Compares the accessible tree of a window with its visual items, to list the texts and controls a
 * screen reader could not name. unnamed() turns accessibility on, has reach() map each object to
 * its interface, and then check() goes down the visual items and looks them up in that map. The
 * interfaces belong to Qt, so the map is built afresh for each call and never kept. The action
 * methods take a shorter path and query the interface of one item directly.
 */
#include "AccessFixture.h"

#include <optional>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace {

void activateAccessibility()
{
    // As when a screen reader runs: controls fill in their roles only then.
    if (!QAccessible::isActive())
        QAccessible::setActive(true);
}

// Null when the item is null, has no interface or has no action interface, so callers need a
// single test.
QAccessibleActionInterface* actionsOf(QQuickItem* item)
{
    activateAccessibility();
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->actionInterface() : nullptr;
}

// Every object the tree under `iface` reaches, with its interface.
void reach(QAccessibleInterface* iface, QHash<QObject*, QAccessibleInterface*>& reached, int depth)
{
    // The limit ends the recursion even if the tree should loop; the map is not consulted before
    // going deeper.
    if (!iface || depth > 200)
        return;
    // An interface without an object can't be matched to an item, but its children are still
    // visited.
    if (QObject* object = iface->object())
        reached.insert(object, iface);
    for (int i = 0; i < iface->childCount(); ++i)
        reach(iface->child(i), reached, depth + 1);
}

// Makes texts comparable however they are broken into lines: "Sign", a line break and "in" become
// "Sign in".
QString words(const QString& text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return QString(text).replace(spaces, QStringLiteral(" ")).trimmed();
}

bool shown(const QQuickItem* item)
{
    // Opacity multiplies down the tree: 0.5 inside a parent at 0.01 gives 0.005, which counts as
    // not shown. Visibility needs no such walk, as isVisible() already reflects the parents.
    double opacity = 1;
    for (const QQuickItem* at = item; at; at = at->parentItem())
        opacity *= at->opacity();
    return item->isVisible() && opacity > 0.01 && item->width() > 0 && item->height() > 0;
}

// A text a person reads: letters or digits, not a lone symbol drawn as text.
std::optional<QString> readText(const QQuickItem* item)
{
    const bool text = item->inherits("QQuickText");
    const bool document = item->inherits("QQuickTextEdit") && item->property("readOnly").toBool();
    if (!text && !document)
        return std::nullopt;
    // Letters and digits of any script count, so "..." alone gives no text while "3..." does.
    static const QRegularExpression letters(QStringLiteral("[\\p{L}\\p{N}]"));
    // Used for formats other than Qt::PlainText, which is 0, so automatic format is stripped too:
    // "<b>Save</b> all" is read as "Save all".
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString raw = item->property("text").toString();
    // Styled text is read without its markup.
    if (item->property("textFormat").toInt() != 0)
        raw.remove(tags);
    const QString shownWords = words(raw);
    if (!shownWords.contains(letters))
        return std::nullopt;
    return shownWords;
}

bool isControl(const QQuickItem* item)
{
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickComboBox") || item->inherits("QQuickSlider") || item->inherits("QQuickSpinBox"))
        return true;
    // Decided before the Tab test below, so a read-only document is not a control even when Tab
    // reaches it; readText() handles it as text.
    if (item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    return item->activeFocusOnTab();
}

QString where(const QQuickItem* item)
{
    QStringList path;
    // Ancestors without an object name are left out and don't count towards the four. The item
    // itself falls back to its class name, cut at the first underscore: Button_QMLTYPE_12 becomes
    // Button.
    for (const QQuickItem* at = item; at && path.size() < 4; at = at->parentItem()) {
        if (!at->objectName().isEmpty())
            path.prepend(at->objectName());
        else if (at == item)
            path.prepend(QString::fromLatin1(at->metaObject()->className()).section(QLatin1Char('_'), 0, 0));
    }
    return path.join(QLatin1Char('/'));
}

// A control's own words are its label: a text inside it is heard as its name.
bool labels(QAccessible::Role role)
{
    // Inside an element with a listed role, a text passes if that element has any name at all.
    // Elsewhere the name or description must hold the text's words.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::EditableText:
    case QAccessible::ProgressBar:
        return true;
    default:
        return false;
    }
}

// A control beside the text (in the same container) whose name holds its
// words: the text is that control's label.
bool labelsAControlBeside(const QQuickItem* item, const QString& text,
                          const QHash<QObject*, QAccessibleInterface*>& reached)
{
    const QQuickItem* container = item->parentItem();
    if (!container)
        return false;
    for (auto it = reached.begin(); it != reached.end(); ++it) {
        const auto* other = qobject_cast<const QQuickItem*>(it.key());
        // The control may lie at any depth in the container, not just next to the text. "Port"
        // passes beside a field named "Port number".
        if (!other || other == item || !labels(it.value()->role()) || !container->isAncestorOf(other))
            continue;
        if (words(it.value()->text(QAccessible::Name)).contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void check(QQuickItem* item, const QHash<QObject*, QAccessibleInterface*>& reached, QStringList& out)
{
    // Returning here also leaves out everything below the item.
    if (!shown(item))
        return;
    QAccessibleInterface* own = reached.value(item);
    const QString ownName = own ? words(own->text(QAccessible::Name)) : QString();
    if (const std::optional<QString> text = readText(item)) {
        // Stays empty when the text passes. An item's own name matches in both directions: "Save"
        // passes under the name "Save file", and "Save file" under "Save". A description has to
        // hold the whole text.
        QString why;
        if (own) {
            // Its words are its name, or the description read after the name.
            const bool named = !ownName.isEmpty()
                && (ownName.contains(*text, Qt::CaseInsensitive) || text->contains(ownName, Qt::CaseInsensitive)
                    || words(own->text(QAccessible::Description)).contains(*text, Qt::CaseInsensitive));
            if (!named)
                why = QStringLiteral("is named \"%1\"").arg(ownName);
        } else {
            // Not in the tree itself: the element it lies in names it.
            QAccessibleInterface* holder = nullptr;
            // Climbs to the nearest visual ancestor that is in the map, which may lie above the
            // `root` given to unnamed().
            for (QQuickItem* at = item->parentItem(); !holder && at; at = at->parentItem())
                holder = reached.value(at);
            const QString holderName = holder ? words(holder->text(QAccessible::Name)) : QString();
            const bool named = labelsAControlBeside(item, *text, reached)
                || (holder && labels(holder->role()) && !holderName.isEmpty())
                || (holder
                    && (holderName.contains(*text, Qt::CaseInsensitive)
                        || words(holder->text(QAccessible::Description)).contains(*text, Qt::CaseInsensitive)));
            if (!named)
                why = QStringLiteral("is not in the tree, and lies in \"%1\"").arg(holderName);
        }
        if (!why.isEmpty())
            out.append(QStringLiteral("text \"%1\" (%2) %3").arg(*text, where(item), why));
    } else if (isControl(item) && ownName.isEmpty()) {
        // The name is empty both for a nameless interface and for none, so `own` decides which is
        // reported.
        out.append(QStringLiteral("control %1 %2").arg(where(item), own ? QStringLiteral("has no name")
                                                                         : QStringLiteral("is not in the tree")));
    }
    // These are the visual children, so items the accessible tree leaves out are checked as well.
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        check(child, reached, out);
}

} // namespace

QStringList AccessFixture::actions(QQuickItem* item) const
{
    QAccessibleActionInterface* iface = actionsOf(item);
    return iface ? iface->actionNames() : QStringList();
}

bool AccessFixture::press(QQuickItem* item) const
{
    QAccessibleActionInterface* iface = actionsOf(item);
    // doAction() returns nothing, so the offered actions are checked first to be able to answer
    // false.
    if (!iface || !iface->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    iface->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

bool AccessFixture::active() const
{
    activateAccessibility();
    return QAccessible::isActive();
}

QStringList AccessFixture::unnamed(QQuickItem* root) const
{
    // An empty list would read as everything being named, so a missing item or window gives a line
    // of its own.
    if (!root || !root->window())
        return {QStringLiteral("no item in a window")};
    activateAccessibility();
    QHash<QObject*, QAccessibleInterface*> reached;
    // Starts at the window, not at `root`, so that elements above `root` can still name the texts
    // inside it.
    reach(QAccessible::queryAccessibleInterface(root->window()), reached, 0);
    QStringList out;
    check(root, reached, out);
    return out;
}
