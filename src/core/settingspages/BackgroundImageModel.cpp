/*
 * Brings one picture from the user to the server's background setting. choose asks the desktop's
 * chooser through runChooser, or signals the view to show its own, whose file comes in through
 * importFile. Both ways end in runImport, which reads the file on another thread and hands the
 * bytes to SettingsChanges. The coroutines are static and hold page and store by QPointer, testing
 * them again after each wait: the page matters only for its flags and signals, the store decides
 * whether the import goes on.
 */
#include "settingspages/BackgroundImageModel.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "model/MediaTypes.h"
#include "platform/FileChooser.h"
#include "platform/OffThread.h"
#include "settingspages/SettingsChanges.h"
#include "settings/ViewServices.h"
#include "store/OstrelStore.h"
#include "store/StoreServer.h"

namespace ostrel {

namespace {

const SettingsField kBackgroundField = SettingsField::of(SettingsField::Kind::background);

BackgroundRead refusedRead(QString why)
{
    return BackgroundRead{std::nullopt, std::move(why)};
}

} // namespace

BackgroundImageModel::BackgroundImageModel(QObject* parent) : ServerSettingsPage(parent) {}

BackgroundRead BackgroundImageModel::readImage(const QUrl& file)
{
    if (!file.isLocalFile())
        return refusedRead(QStringLiteral("Only pictures on this computer can be chosen."));
    const QString path = file.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists())
        return refusedRead(QStringLiteral("The picture could not be found."));
    // A folder, a device or a pipe is never opened.
    if (!info.isFile())
        return refusedRead(QStringLiteral("Only picture files can be chosen."));
    // Refuses a large file by its reported size before reading any of it. The limit itself is
    // allowed: 10485760 bytes pass, 10485761 don't.
    if (info.size() > maxBytes)
        return refusedRead(tooLargeText());
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return refusedRead(source.errorString());
    // One byte past the limit tells a file that grew since it was looked at,
    // or one whose size the system did not know.
    QByteArray bytes = source.read(maxBytes + 1);
    // Has to come before the bytes are used, since a read that fails part of the way can leave a
    // short result that looks like a whole file.
    if (source.error() != QFileDevice::NoError)
        return refusedRead(source.errorString());
    if (bytes.size() > maxBytes)
        return refusedRead(tooLargeText());
    return BackgroundRead{std::move(bytes), {}};
}

QString BackgroundImageModel::chooseText() const
{
    return m_hasImage ? QStringLiteral("Replace image") : QStringLiteral("Choose image");
}

// Runs on any change of the store, so it signals only when the image's presence or its URL
// differs. No store counts as no image.
void BackgroundImageModel::refresh()
{
    const bool hasImage = store() && store()->server()->settings().background.has_value();
    const QUrl thumbnail = store() ? store()->server()->makeBackgroundURL().value_or(QUrl()) : QUrl();
    if (hasImage == m_hasImage && thumbnail == m_thumbnail)
        return;
    m_hasImage = hasImage;
    m_thumbnail = thumbnail;
    emit changed();
}

void BackgroundImageModel::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    emit changed();
}

QUrl BackgroundImageModel::picturesFolder() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

void BackgroundImageModel::choose()
{
    // While a chooser is open, further calls are dropped, so only one runs for this page.
    if (!store() || m_choosing)
        return;
    FileChooser* chooser = m_services ? m_services->fileChooser() : nullptr;
    if (!chooser) {
        emit ownChooserNeeded();
        return;
    }
    // Set before the coroutine starts, because runChooser clears it after its wait; set
    // afterwards, it could stay on for good if the chooser answered at once.
    m_choosing = true;
    runChooser(QPointer<BackgroundImageModel>(this), QPointer<OstrelStore>(store()), picturesFolder(), chooser);
}

// Takes the page as a guarded argument instead of using this, which would dangle if the page were
// destroyed while the chooser is open.
QCoro::Task<> BackgroundImageModel::runChooser(QPointer<BackgroundImageModel> self, QPointer<OstrelStore> store,
                                               QUrl folder, FileChooser* chooser)
{
    FileChooserRequest request;
    request.title = QStringLiteral("Choose image");
    request.folder = folder;
    request.filterName = QStringLiteral("Pictures");
    // The pictures the pane's background can show.
    request.mimeTypes = imageMimeTypes().values();
    // Makes the filter's order independent of the order in which values() lists the types.
    request.mimeTypes.sort();
    const FileChooserResult result = co_await chooser->choose(std::move(request));
    if (self)
        self->m_choosing = false;
    if (!store)
        co_return;
    switch (result.outcome) {
    case FileChooserResult::Outcome::chosen:
        // Only the first file counts, and an empty list ends like a cancel. The import is not
        // awaited; it runs on by itself.
        if (!result.files.isEmpty())
            runImport(self, store, result.files.first());
        break;
    case FileChooserResult::Outcome::cancelled:
        break;
    case FileChooserResult::Outcome::unavailable:
        if (self)
            emit self->ownChooserNeeded();
        break;
    case FileChooserResult::Outcome::failed:
        SettingsChanges(store.data()).recordProblem(kBackgroundField, FileChooser::failedText);
        break;
    }
}

void BackgroundImageModel::chooserFailed()
{
    SettingsChanges(store()).recordProblem(kBackgroundField, FileChooser::failedText);
}

void BackgroundImageModel::importFile(const QUrl& file)
{
    if (!store())
        return;
    runImport(QPointer<BackgroundImageModel>(this), QPointer<OstrelStore>(store()), file);
}

QCoro::Task<> BackgroundImageModel::runImport(QPointer<BackgroundImageModel> self, QPointer<OstrelStore> store,
                                              QUrl file)
{
    if (self)
        self->setReading(true);
    // Carries its own copy of the URL and touches no member, as it runs off the main thread.
    auto reading = [file] { return readImage(file); };
    const BackgroundRead read = co_await offMainThread(std::move(reading));
    // The page may have gone during the read; the upload still goes ahead as long as the store is
    // there.
    if (self)
        self->setReading(false);
    if (!store)
        co_return;
    SettingsChanges changes(store.data());
    if (!read.bytes) {
        changes.recordProblem(kBackgroundField, read.refusal);
        co_return;
    }
    // A refusal or failure of the upload is recorded by the save queue.
    changes.setBackground(*read.bytes);
}

// An empty value stands for no background image.
void BackgroundImageModel::remove()
{
    SettingsChanges(store()).setBackground(std::nullopt);
}

} // namespace ostrel
