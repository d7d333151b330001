#pragma once
// What the view tests of the shared controls need: a clock that moves only
// when told (the views' scheduler while the tests run), a system appearance
// whose motion and transparency preferences the test sets, the clipboard's
// contents, and the folder where pictures for a person to look at are saved.

#include <QObject>
#include <QPointer>
#include <QString>

#include "model/ServerSettings.h"
#include "settings/SystemAppearance.h"
#include "settings/ViewServices.h"
#include "shell/QuickSheets.h"
#include "support/FakeReduceMotionSource.h"
#include "support/FakeScheduler.h"

class ShellFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SystemAppearance* appearance READ appearance CONSTANT)
    Q_PROPERTY(QString pictureFolder READ pictureFolder CONSTANT)

public:
    // Puts its clock in as the views' scheduler of `services`.
    explicit ShellFixture(ostrel::ViewServices& services, QObject* parent = nullptr);
    ~ShellFixture() override;

    ostrel::SystemAppearance* appearance() { return &m_appearance; }
    QString pictureFolder() const;

    // Moves the views' clock on.
    Q_INVOKABLE void advance(int milliseconds);
    Q_INVOKABLE void setReduceMotion(bool reduce) { m_motion->report(reduce); }
    Q_INVOKABLE void setReduceTransparency(bool reduce) { m_appearance.setReduceTransparency(reduce); }
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE bool fileExists(const QString& path) const;
    Q_INVOKABLE QString clipboardFormat(const QString& mimeType) const;
    // The app's closing of sheets before quitting, over the real windows.
    Q_INVOKABLE void closeSheets();
    Q_INVOKABLE bool anyWindowHasSheet() const;
    Q_INVOKABLE int registeredCloseActions() const;
    // Default settings whose panes all carry these effects.
    Q_INVOKABLE ostrel::ServerSettings paneSettings(const QString& tint, int opacity, bool glass) const;

private:
    QPointer<ostrel::ViewServices> m_services;
    ostrel::Scheduler* m_before = nullptr;
    ostrel::test::FakeScheduler m_scheduler;
    ostrel::QuickSheets m_sheets;
    ostrel::SystemAppearance m_appearance{nullptr};
    ostrel::test::FakeReduceMotionSource* m_motion;
};
