#pragma once
// FileDialogGuard: tells a view beforehand whether Qt's own QML file dialog
// can be shown in its engine. Where the desktop offers no dialog of its own,
// Qt makes its dialog from a QML implementation; when that cannot be loaded
// (a QML module it imports is not installed) Qt 6.4 warns and then crashes
// on open. The guard compiles that implementation first, so the view can
// report the failure instead of opening.
//
// Made by the views that show a FileDialog; main thread.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class FileDialogGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The implementation checked; tests point it at one that cannot load.
    Q_PROPERTY(QUrl implementation READ implementation WRITE setImplementation NOTIFY implementationChanged)

public:
    explicit FileDialogGuard(QObject* parent = nullptr);

    QUrl implementation() const { return m_implementation; }
    void setImplementation(const QUrl& implementation);

    Q_INVOKABLE bool canOpen();

signals:
    void implementationChanged();

private:
    QUrl m_implementation;
    bool m_loads = false;
};

} // namespace ostrel
