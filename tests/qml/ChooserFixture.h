#pragma once
// The desktop's file chooser in view tests: none (the views then show Qt's
// own dialog) or a fake that answers as the test says, and a QML file that
// cannot load, for Qt's own dialog failing. Removes its chooser when it goes.

#include <memory>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>

#include "settings/ViewServices.h"
#include "support/FakeFileChooser.h"

class ChooserFixture : public QObject {
    Q_OBJECT

public:
    // Puts its chooser in as the desktop's chooser of `services` when asked.
    explicit ChooserFixture(ostrel::ViewServices& services);
    ~ChooserFixture() override;

    // The chooser from now on: "none", or one that answers "chosen" (with
    // the files at `paths`), "cancelled", "unavailable" or "failed".
    Q_INVOKABLE void desktopChooser(const QString& answer, const QStringList& paths);
    // What it was asked: maps of {title, multiple, folder, filterName,
    // mimeTypes, save, suggestedName}.
    Q_INVOKABLE QVariantList requests() const;
    // A QML file that imports a module that is not installed.
    Q_INVOKABLE QUrl brokenQml();

private:
    QPointer<ostrel::ViewServices> m_services;
    std::unique_ptr<ostrel::test::FakeFileChooser> m_chooser;
    QTemporaryDir m_dir;
};
