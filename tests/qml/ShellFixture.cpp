/*
 * Puts a hand-moved clock into the view services for the fixture's lifetime and gives tests access
 * to the clipboard, pane settings and open sheets. The constructor remembers the scheduler it
 * replaces and the destructor puts it back. The sheet methods hand over to the app's own quitting
 * code.
 */
#include "ShellFixture.h"

#include "window/CloseActions.h"
#include "window/ClosesBeforeQuitting.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

using namespace ostrel;

ShellFixture::ShellFixture(ViewServices& services, QObject* parent)
    : QObject(parent)
    , m_services(&services)
    , m_before(&services.scheduler())
    , m_motion(new test::FakeReduceMotionSource(false))
{
    services.setScheduler(&m_scheduler);
    m_appearance.setMotionSource(m_motion);
}

ShellFixture::~ShellFixture()
{
    // The old scheduler goes back before the fake one is destroyed, unless the services are gone
    // or already use another.
    if (m_services && &m_services->scheduler() == &m_scheduler)
        m_services->setScheduler(m_before);
}

QString ShellFixture::pictureFolder() const
{
    // A second run of the same tests keeps its pictures apart.
    QString folder = qEnvironmentVariable("OSTREL_PICTURE_FOLDER");
    // An unset variable and an empty one both fall back to the folder set at build time.
    if (folder.isEmpty())
        folder = QStringLiteral(OSTREL_PICTURE_DIR);
    QDir().mkpath(folder);
    return folder;
}

void ShellFixture::advance(int milliseconds)
{
    m_scheduler.advance(std::chrono::milliseconds(milliseconds));
}

bool ShellFixture::fileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

QString ShellFixture::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

QString ShellFixture::clipboardFormat(const QString& mimeType) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? QString::fromUtf8(data->data(mimeType)) : QString();
}

ServerSettings ShellFixture::paneSettings(const QString& tint, int opacity, bool glass) const
{
    PaneEffects effects;
    // An empty tint leaves the default one in place, while opacity and glass are set regardless.
    if (!tint.isEmpty())
        effects.tint = tint;
    effects.opacity = opacity;
    effects.glass = glass;
    ServerSettings settings;
    settings.panes = {effects, effects, effects};
    return settings;
}

void ShellFixture::closeSheets()
{
    if (m_services)
        ClosesBeforeQuitting::closeSheets(m_services->closeActions(), m_sheets);
}

bool ShellFixture::anyWindowHasSheet() const
{
    return ClosesBeforeQuitting::anyWindowHasSheet(m_sheets);
}

int ShellFixture::registeredCloseActions() const
{
    // Zero also when the services no longer exist.
    return m_services ? m_services->closeActions().count() : 0;
}
