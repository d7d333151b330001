#include "controls/FileDialogGuard.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace ostrel {

FileDialogGuard::FileDialogGuard(QObject* parent)
    : QObject(parent)
    , m_implementation(QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml"))
{
}

void FileDialogGuard::setImplementation(const QUrl& implementation)
{
    if (m_implementation == implementation)
        return;
    m_implementation = implementation;
    m_loads = false;
    emit implementationChanged();
}

bool FileDialogGuard::canOpen()
{
    if (m_loads)
        return true;
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return false;
    // Compiled only, never made: the engine keeps the compiled type for the
    // dialog's own load.
    QQmlComponent component(engine, m_implementation, QQmlComponent::PreferSynchronous);
    m_loads = component.isReady();
    return m_loads;
}

} // namespace ostrel
