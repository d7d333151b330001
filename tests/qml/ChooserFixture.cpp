/*
 * Scripts the desktop's file chooser for a view test: the next answer is written into one fake,
 * and the view services are pointed at that fake. The fake is kept from its first use, so a new
 * answer replaces the outcome and files while the requests recorded so far stay readable. The
 * services get a bare pointer to it, so it has to be taken out of them before it is destroyed.
 */
#include "ChooserFixture.h"

#include <QFile>
#include <QHash>

using namespace ostrel;
using namespace ostrel::test;

ChooserFixture::ChooserFixture(ViewServices& services)
    : m_services(&services)
{
}

ChooserFixture::~ChooserFixture()
{
    // The members are still alive while this body runs, so the services let go of the fake before
    // it is freed. A chooser that someone else has set since then stays in place.
    if (m_services && m_chooser && m_services->fileChooser() == m_chooser.get())
        m_services->setFileChooser(nullptr);
}

void ChooserFixture::desktopChooser(const QString& answer, const QStringList& paths)
{
    // The fake is taken out but not destroyed, so requests() still lists what it was asked before.
    if (answer == u"none") {
        if (m_services && m_chooser && m_services->fileChooser() == m_chooser.get())
            m_services->setFileChooser(nullptr);
        return;
    }
    if (!m_chooser)
        m_chooser = std::make_unique<FakeFileChooser>();
    using Outcome = FileChooserResult::Outcome;
    const QHash<QString, Outcome> outcomes{{QStringLiteral("chosen"), Outcome::chosen},
                                           {QStringLiteral("cancelled"), Outcome::cancelled},
                                           {QStringLiteral("unavailable"), Outcome::unavailable},
                                           {QStringLiteral("failed"), Outcome::failed}};
    // Without this check a misspelt answer would become the default outcome from value() and the
    // test would run on with it.
    if (!outcomes.contains(answer))
        qFatal("no chooser answer %s", qPrintable(answer));
    m_chooser->next.outcome = outcomes.value(answer);
    m_chooser->next.files.clear();
    for (const QString& path : paths)
        m_chooser->next.files.append(QUrl::fromLocalFile(path));
    if (m_services)
        m_services->setFileChooser(m_chooser.get());
}

QVariantList ChooserFixture::requests() const
{
    QVariantList out;
    if (!m_chooser)
        return out;
    for (const FileChooserRequest& request : m_chooser->requests)
        out.append(QVariantMap{{QStringLiteral("title"), request.title},
                               {QStringLiteral("multiple"), request.multiple},
                               {QStringLiteral("folder"), request.folder},
                               {QStringLiteral("filterName"), request.filterName},
                               {QStringLiteral("mimeTypes"), request.mimeTypes},
                               {QStringLiteral("save"), request.mode == FileChooserRequest::Mode::save},
                               {QStringLiteral("suggestedName"), request.suggestedName}});
    return out;
}

QUrl ChooserFixture::brokenQml()
{
    const QString path = m_dir.filePath(QStringLiteral("Broken.qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("import Not.Installed.Anywhere\nItem {}\n");
    return QUrl::fromLocalFile(path);
}
