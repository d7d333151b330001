/*
 * Draws everything the picture viewer shows from the gallery held by the window's sheets, and
 * turns keys, pinches and buttons into zoom, gallery changes, saves and copies. step and close
 * only hand the sheets another gallery; the change returns through galleryChanged, which resets
 * the state and starts a load when the picture's id differs. Loading, choosing and writing are
 * coroutines: after a wait they first check that the viewer still lives, and loading and choosing
 * also compare m_generation, so a late answer is not applied to another picture.
 */
#include "files/PictureViewer.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include "common/Following.h"
#include "files/FileOpening.h"
#include "files/PictureDownload.h"
#include "platform/FileChooser.h"
#include "settings/ViewServices.h"
#include "platform/OffThread.h"
#include "store/OstrelStore.h"
#include "window/AppUI.h"

namespace ostrel {

namespace {

// A disabled button keeps its place in the row, as Save and Copy do until the picture has loaded.
QVariantMap button(const QString& id, const QString& text, const QString& symbol, bool enabled = true)
{
    return {{QStringLiteral("type"), QStringLiteral("button")},
            {QStringLiteral("id"), id},
            {QStringLiteral("text"), text},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("enabled"), enabled}};
}

QVariantMap divider()
{
    return {{QStringLiteral("type"), QStringLiteral("divider")}};
}

} // namespace

PictureViewer::PictureViewer(QObject* parent)
    : QObject(parent)
{
    // toolbar() is computed from these four kinds of state, so a change in one of them must
    // announce the toolbar too. State newly read there needs its own connection here.
    connect(this, &PictureViewer::loadedChanged, this, &PictureViewer::toolbarChanged);
    connect(this, &PictureViewer::zoomChanged, this, &PictureViewer::toolbarChanged);
    connect(this, &PictureViewer::copiedChanged, this, &PictureViewer::toolbarChanged);
    connect(this, &PictureViewer::pictureChanged, this, &PictureViewer::toolbarChanged);
}

PictureViewer::PictureViewer(ViewServices& services, QObject* parent)
    : PictureViewer(parent)
{
    // Set without setServices, since no picture is shown yet that would have to be loaded again.
    m_services = &services;
}

void PictureViewer::setServices(ViewServices* services)
{
    if (m_services == services)
        return;
    m_services = services;
    // A picture shown before the services came loads through theirs.
    if (!m_shownId.isEmpty()) {
        // The picture is the same, so its id must be forgotten first; otherwise galleryChanged
        // would see no difference and return before loading.
        m_shownId.clear();
        galleryChanged();
    }
}

void PictureViewer::setUi(AppUI* ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    follow(m_uiConnections, ui ? ui->sheets() : nullptr, this, &PictureViewer::galleryChanged,
           &WindowSheets::galleryChanged);
    emit uiChanged();
    // The new window may already have a gallery, and without a window the old picture must go, so
    // the state is brought in line now rather than at the next signal.
    galleryChanged();
}

void PictureViewer::setStore(OstrelStore* store)
{
    if (m_store == store)
        return;
    // The picture shown is not loaded again: the store is read by fetcher(), so it counts from the
    // next load on.
    m_store = store;
    emit storeChanged();
}

// Null without a window or a gallery. Callers test the result first and may then reach through
// m_ui to the gallery without further checks.
const PreviewImage* PictureViewer::current() const
{
    if (!m_ui || !m_ui->sheets()->gallery())
        return nullptr;
    return m_ui->sheets()->gallery()->current();
}

QString PictureViewer::name() const
{
    const auto* image = current();
    return image ? image->name : QString();
}

QString PictureViewer::caption() const
{
    const auto* image = current();
    return image && image->caption ? *image->caption : QString();
}

QString PictureViewer::counterText() const
{
    if (!current())
        return {};
    const ImageGallery& g = *m_ui->sheets()->gallery();
    const auto place = ImageGallery::visiblePosition(g.index, g.images, g.gone);
    // A lone picture needs no counter, and there is none when the current picture has no position,
    // so both give an empty text.
    if (!place.position || place.count < 2)
        return {};
    return QStringLiteral("%1 of %2").arg(*place.position).arg(place.count);
}

// toolbar and unavailableButton compare these words, so a word changed here must change there too
// or its buttons disappear.
QString PictureViewer::sourceKind() const
{
    const auto* image = current();
    if (!image)
        return {};
    if (image->isRemote())
        return QStringLiteral("remote");
    if (image->isFile())
        return QStringLiteral("file");
    return image->isServed() ? QStringLiteral("served") : QStringLiteral("pending");
}

bool PictureViewer::gone() const
{
    const auto* image = current();
    return image && m_ui->sheets()->gallery()->gone.contains(image->id());
}

bool PictureViewer::hasPrevious() const
{
    if (!current())
        return false;
    const ImageGallery& g = *m_ui->sheets()->gallery();
    return ImageGallery::nextVisibleIndex(-1, g.images, g.index, g.gone).has_value();
}

bool PictureViewer::hasNext() const
{
    if (!current())
        return false;
    const ImageGallery& g = *m_ui->sheets()->gallery();
    return ImageGallery::nextVisibleIndex(+1, g.images, g.index, g.gone).has_value();
}

void PictureViewer::setZoom(double zoom)
{
    const double z = clampZoom(zoom);
    // Both values are at least 1 after clamping, which suits qFuzzyCompare, whose relative
    // comparison does not work near zero. Asking for 12 at zoom 8 clamps to 8 and emits nothing.
    if (qFuzzyCompare(z, m_zoom))
        return;
    m_zoom = z;
    emit zoomChanged();
}

QString PictureViewer::zoomText() const
{
    return zoomedIn() ? QStringLiteral("Fit to Window") : QStringLiteral("Actual Size");
}

QString PictureViewer::copyText() const
{
    return m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy Image");
}

QString PictureViewer::unavailableText()
{
    return QStringLiteral("This picture changed or can’t be shown here.");
}

QString PictureViewer::unavailableButton() const
{
    const QString kind = sourceKind();
    if (kind == u"file")
        return QStringLiteral("Open on This Computer");
    if (kind == u"remote")
        return QStringLiteral("Open in Browser");
    return {};
}

QVariantList PictureViewer::toolbar() const
{
    QVariantList items;
    if (!current())
        return items;
    if (loaded()) {
        items.append(button(QStringLiteral("zoom"), zoomText(),
                            zoomedIn() ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                       : QStringLiteral("arrow.up.left.and.arrow.down.right")));
        items.append(divider());
    }
    const QString kind = sourceKind();
    // A file already on this computer is opened or shown where it lies. The other kinds offer
    // Save, disabled until the load is done because saveTo writes the loaded bytes.
    if (kind == u"file") {
        items.append(button(QStringLiteral("open"), QStringLiteral("Open"), QStringLiteral("arrow.up.right.square")));
        items.append(button(QStringLiteral("reveal"), QStringLiteral("Show in Folder"), QStringLiteral("folder")));
    } else {
        if (kind == u"remote")
            items.append(button(QStringLiteral("open"), QStringLiteral("Open in Browser"), QStringLiteral("safari")));
        items.append(button(QStringLiteral("save"), QStringLiteral("Save…"), QStringLiteral("square.and.arrow.down"),
                            loaded()));
    }
    items.append(button(QStringLiteral("copy"), copyText(),
                        m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), loaded()));
    items.append(divider());
    items.append(button(QStringLiteral("close"), QStringLiteral("Close"), QStringLiteral("xmark")));
    return items;
}

QString PictureViewer::saveName() const
{
    return safeFileName(name());
}

QUrl PictureViewer::saveFolder() const
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QUrl() : QUrl::fromLocalFile(downloads);
}

void PictureViewer::close()
{
    // Only the gallery is taken away here. The loaded picture, the zoom and the copied label are
    // reset by galleryChanged when the sheets report the change.
    if (m_ui)
        m_ui->sheets()->setGallery(std::nullopt);
}

void PictureViewer::step(int step)
{
    if (!current())
        return;
    // Changed as a copy and handed back whole, so the images and the gone set carry over and only
    // the index differs.
    ImageGallery g = *m_ui->sheets()->gallery();
    const auto next = ImageGallery::nextVisibleIndex(step, g.images, g.index, g.gone);
    if (!next || *next == g.index)
        return;
    g.index = *next;
    m_ui->sheets()->setGallery(std::move(g));
}

bool PictureViewer::handleKey(int key, const QString& text, bool command)
{
    if (!current())
        return false;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Space:
        close();
        return true;
    // The arrows count as handled even where step finds no other picture.
    case Qt::Key_Left:
        step(-1);
        return true;
    case Qt::Key_Right:
        step(+1);
        return true;
    default:
        break;
    }
    if (!command)
        return false;
    // With Ctrl held the text may be a control character: the key decides.
    QString character = text;
    // The equals key counts as plus because on many layouts plus is that key with Shift.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal)
        character = QStringLiteral("+");
    else if (key == Qt::Key_Minus)
        character = QStringLiteral("-");
    else if (key == Qt::Key_0)
        character = QStringLiteral("0");
    const auto zoom = keyZoom(m_zoom, character);
    if (!zoom)
        return false;
    setZoom(*zoom);
    return true;
}

void PictureViewer::toggleZoom(double stageWidth, double stageHeight)
{
    if (!m_loaded)
        return;
    setZoom(toggleTarget(m_zoom, imageSize(), QSizeF(stageWidth, stageHeight)));
}

void PictureViewer::pinchChanged(double magnification)
{
    // The magnification is relative to the start of the pinch, so it multiplies the zoom
    // remembered here. Starting at 2, values of 1.5 and then 2 give 3 and then 4; multiplying the
    // current zoom would give 6.
    if (!m_zoomAtPinchStart)
        m_zoomAtPinchStart = m_zoom;
    setZoom(*m_zoomAtPinchStart * magnification);
}

void PictureViewer::pinchEnded()
{
    // Left in place, the old start would make the next pinch jump back to it.
    m_zoomAtPinchStart.reset();
}

double PictureViewer::clampZoom(double zoom)
{
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

// From 1, plus gives 1.5 and then 2.25; from 6 it would give 9 and stops at 8. Minus at 1 stays at
// 1. An empty result lets handleKey report the key as not handled.
std::optional<double> PictureViewer::keyZoom(double zoom, const QString& text)
{
    if (text == u"+" || text == u"=")
        return clampZoom(zoom * kZoomStep);
    if (text == u"-")
        return clampZoom(zoom / kZoomStep);
    if (text == u"0")
        return 1.0;
    return std::nullopt;
}

// Zoom 1 means fitted to the stage and never enlarged, so the actual size is the picture's width
// divided by its fitted width. A 4000 by 3000 picture on a 1000 by 600 stage is fitted at 0.2 to a
// width of 800, and the target is 5. A 300 by 200 picture already shows at full size, ratio 1, so
// it goes to 2 instead. When zoomed in, the answer is back to 1.
double PictureViewer::toggleTarget(double zoom, QSizeF image, QSizeF stage)
{
    if (zoom > kZoomedIn)
        return 1;
    const double w = image.width();
    const double h = image.height();
    // A picture without a size takes the stage width, which avoids a division by zero; its ratio
    // is then 0 and the target 2.
    const double fw = w > 0 && h > 0 ? w * std::min({1.0, stage.width() / w, stage.height() / h}) : stage.width();
    if (fw > 0 && w / fw > 1.05)
        return std::min(kMaxZoom, w / fw);
    return 2;
}

QString PictureViewer::safeFileName(const QString& name)
{
    QString last = name;
    // Both separators are made one first, so a path in either style is cut at its last component:
    // "a\b/.c.png" becomes ".c.png" and, without the dot, "c.png". A name ending in a separator
    // leaves nothing and becomes "Image".
    last.replace(u'\\', u'/');
    last = last.section(u'/', -1);
    QString out;
    for (QChar c : last) {
        // Format characters include the invisible marks that reverse text direction and can make a
        // name read differently from what it is. Surrogate halves have a category of their own, so
        // emoji stay.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == QChar(0))
            continue;
        out.append(c);
    }
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("Image") : out;
}

std::optional<QString> PictureViewer::writeWhole(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failure at
    // any of the three steps leaves an existing file as it was. This runs on a worker thread and
    // therefore touches no member.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("The picture could not be saved: %1").arg(reason);
    }
    return std::nullopt;
}

bool PictureViewer::saveTo(const QUrl& file)
{
    if (!m_loaded)
        return false;
    if (!file.isLocalFile() || QFileInfo(file.toLocalFile()).isDir()) {
        setSaveProblem(
            QStringLiteral("The picture could not be saved there. Choose a file in a folder on this computer."));
        return false;
    }
    // The message of an earlier attempt goes before the new one starts.
    setSaveProblem({});
    // The task is not awaited: it runs on by itself, and true only means that writing has begun.
    // It has its own copy of the bytes, so stepping to another picture does not change what is
    // written.
    write(file.toLocalFile(), m_loaded->data);
    return true;
}

QCoro::Task<> PictureViewer::write(QString path, QByteArray bytes)
{
    QPointer<PictureViewer> self(this);
    // Saves may overlap, so they are counted. The signal goes out when the first begins and when
    // the last ends, not in between.
    if (m_saving++ == 0)
        emit savingChanged();
    auto writing = [path = std::move(path), bytes = std::move(bytes)] { return writeWhole(path, bytes); };
    const std::optional<QString> problem = co_await offMainThread(std::move(writing));
    if (!self)
        co_return;
    // Success gives an empty text, which clears the message.
    self->setSaveProblem(problem.value_or(QString()));
    if (--self->m_saving == 0)
        emit self->savingChanged();
}

void PictureViewer::setSaveProblem(const QString& text)
{
    if (text != m_saveProblem) {
        m_saveProblem = text;
        emit saveProblemChanged();
    }
}

void PictureViewer::chooseSaveFile()
{
    if (!m_loaded || m_choosing)
        return;
    FileChooser* chooser = m_services ? m_services->fileChooser() : nullptr;
    if (!chooser) {
        emit ownSaveDialogNeeded();
        return;
    }
    // Set before the call because the coroutine runs at once up to its first wait and clears the
    // flag itself. Until then a second request is ignored.
    m_choosing = true;
    runSaveChooser(saveName(), m_generation, chooser);
}

QCoro::Task<> PictureViewer::runSaveChooser(QString name, quint64 generation, FileChooser* chooser)
{
    QPointer<PictureViewer> self(this);
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::save;
    request.folder = saveFolder();
    request.suggestedName = std::move(name);
    const FileChooserResult result = co_await chooser->choose(std::move(request));
    if (!self)
        co_return;
    // Cleared before looking at the outcome, so that no answer, not even a failure, blocks the
    // next request.
    m_choosing = false;
    switch (result.outcome) {
    case FileChooserResult::Outcome::chosen:
        // The bytes saved are the picture the chooser was opened for.
        if (m_generation == generation)
            saveTo(result.files.constFirst());
        break;
    case FileChooserResult::Outcome::cancelled:
        break;
    case FileChooserResult::Outcome::unavailable:
        if (m_generation == generation)
            emit ownSaveDialogNeeded();
        break;
    case FileChooserResult::Outcome::failed:
        setSaveProblem(FileChooser::failedText);
        break;
    }
}

void PictureViewer::saveDialogFailed()
{
    setSaveProblem(FileChooser::failedText);
}

void PictureViewer::copyPicture()
{
    if (!m_loaded)
        return;
    // The clipboard gets the decoded image, whereas saving writes the bytes as they were loaded.
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(m_loaded->image);
    setCopied(true);
    // Each copy turns the label back on its own, 1.5 seconds later.
    QTimer::singleShot(1500, this, [this] { setCopied(false); });
}

void PictureViewer::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}

void PictureViewer::openOutside()
{
    if (const auto* image = current())
        fileopening::openPictureOutside(desk(), *image);
}

void PictureViewer::reveal()
{
    if (const auto* image = current())
        fileopening::revealPicture(desk(), *image);
}

FileDesk* PictureViewer::desk() const
{
    return m_services ? m_services->fileDesk() : nullptr;
}

PreviewImageCache::Fetch PictureViewer::fetcher() const
{
    return picturedownload::fetcher(m_services ? m_services->pictureNetwork() : nullptr, m_store);
}

void PictureViewer::galleryChanged()
{
    // Sent before the ids are compared, since the caption, the counter or the gone mark can change
    // while the picture stays the same.
    emit pictureChanged();
    const auto* image = current();
    const QString id = image ? image->id() : QString();
    // A change that keeps the picture, such as loadPicture marking it gone, ends here. Without
    // this a failed picture would be loaded again after each failure.
    if (id == m_shownId)
        return;
    m_shownId = id;
    // Makes running loads and an open chooser outdated. An id would not do: after stepping away
    // and back it is the same again, but the number is not.
    ++m_generation;
    m_zoomAtPinchStart.reset();
    setZoom(1);
    setCopied(false);
    m_loaded.reset();
    PreviewImageCache* cache = m_services ? m_services->parts().previewImages : nullptr;
    if (image && cache) {
        // Only web pictures can be found here. A hit shows at once and skips loadPicture, and with
        // it the loading of neighbours and loadFinished.
        m_loaded = cache->cached(*image);
        if (!m_loaded)
            loadPicture(*image, m_ui->sheets()->gallery()->images, m_ui->sheets()->gallery()->index, cache);
    }
    // Sent even when nothing is loaded yet, so that the view drops the previous picture.
    emit loadedChanged();
}

QCoro::Task<> PictureViewer::loadPicture(PreviewImage image, QList<PreviewImage> images, qsizetype index,
                                         PreviewImageCache* cache)
{
    QPointer<PictureViewer> self(this);
    // Taken before the first wait, while it still belongs to the picture being loaded.
    const quint64 generation = m_generation;
    const PreviewImageCache::Fetch fetch = fetcher();
    auto result = co_await cache->load(image, fetch);
    if (!self)
        co_return;
    // An outdated result is not shown, though a web picture may still be found in the cache later.
    if (self->m_generation == generation) {
        if (result) {
            self->m_loaded = result;
            emit self->loadedChanged();
        } else if (self->m_ui && self->current() && self->current()->id() == image.id()) {
            // Goes through the sheets because they hold the gallery. The id is checked again so
            // that only the picture that failed is marked.
            self->m_ui->sheets()->modifyGallery([&](ImageGallery& g) { g.gone.insert(image.id()); });
        }
    }
    emit self->loadFinished();
    // The neighbours on the web come next, one after the other.
    if (index + 1 < images.size() && images[index + 1].isRemote())
        co_await cache->load(images[index + 1], fetch);
    // The viewer is no longer used from the first neighbour on, so it may go away meanwhile; the
    // list, the index and the fetch are the coroutine's own.
    if (index - 1 >= 0 && images[index - 1].isRemote())
        co_await cache->load(images[index - 1], fetch);
}

} // namespace ostrel
