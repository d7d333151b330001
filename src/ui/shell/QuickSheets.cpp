#include "QuickSheets.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include "platform/Scheduler.h"
#include "window/ClosesBeforeQuitting.h"

namespace ostrel {

namespace {

// Qt Quick Controls' Popup has no public C++ class in Qt 6.4: its flags are
// read, and it is closed, through its meta-object. Every popup of every view
// counts, so nothing on the QML side could stand in without each view's help.
bool isOpenSheet(const QObject* object)
{
    return object->inherits("QQuickPopup") && object->property("modal").toBool()
           && object->property("visible").toBool();
}

// The nearest open sheet among the object's ancestors, stopping at `root`.
const QObject* enclosingSheet(const QObject* object, const QObject* root)
{
    for (const QObject* up = object->parent(); up && up != root; up = up->parent()) {
        if (isOpenSheet(up))
            return up;
    }
    return nullptr;
}

} // namespace

QList<QObject*> QuickSheets::windows() const
{
    QList<QObject*> out;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (qobject_cast<QQuickWindow*>(window))
            out.append(window);
    }
    return out;
}

QObject* QuickSheets::attachedSheet(QObject* window) const
{
    // A modal transient window is the sheet of its parent window.
    if (auto* asWindow = qobject_cast<QWindow*>(window)) {
        for (QObject* other : windows()) {
            auto* candidate = static_cast<QWindow*>(other);
            if (candidate != asWindow && candidate->isVisible() && hasSheetParent(candidate)
                && candidate->transientParent() == asWindow)
                return candidate;
        }
    }
    const QList<QObject*> below = window->findChildren<QObject*>();
    for (QObject* object : below) {
        if (isOpenSheet(object) && enclosingSheet(object, window) == nullptr)
            return object;
    }
    return nullptr;
}

bool QuickSheets::hasSheetParent(QObject* window) const
{
    const auto* asWindow = qobject_cast<QWindow*>(window);
    return asWindow && asWindow->transientParent() && asWindow->modality() != Qt::NonModal;
}

void QuickSheets::endSheet(QObject*, QObject* sheet)
{
    if (auto* window = qobject_cast<QWindow*>(sheet)) {
        window->close();
        return;
    }
    // A Popup: see isOpenSheet.
    QMetaObject::invokeMethod(sheet, "close");
}

} // namespace ostrel
