#pragma once
// PictureViewer: the state and rules of the picture viewer over a window:
// which picture of the window's gallery shows, its place ("2 of 3"), its
// loading (marking pictures that cannot be loaded as gone), zoom from 1 to 8,
// the keys, stepping over gone pictures, and saving, copying, opening and
// revealing the picture shown.
//
// Made by the viewer view with the views' services, the window's AppUI and
// the store on screen; main thread. A load that lands after the user stepped on never replaces
// the picture now shown. Saving writes only the file the user chose, whole
// or not at all.

#include <optional>

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "files/PreviewImageCache.h"
#include "model/PreviewImage.h"
#include "window/AppUI.h"
#include "store/OstrelStore.h"

namespace ostrel {

class FileChooser;
class FileDesk;
class ViewServices;

class PictureViewer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::AppUI* ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY pictureChanged)
    Q_PROPERTY(QString name READ name NOTIFY pictureChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY pictureChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY pictureChanged)
    Q_PROPERTY(QString source READ sourceKind NOTIFY pictureChanged)
    Q_PROPERTY(bool gone READ gone NOTIFY pictureChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QImage image READ image NOTIFY loadedChanged)
    Q_PROPERTY(QSizeF imageSize READ imageSize NOTIFY loadedChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY pictureChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY pictureChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(bool zoomedIn READ zoomedIn NOTIFY zoomChanged)
    Q_PROPERTY(QString zoomText READ zoomText NOTIFY zoomChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString copyText READ copyText NOTIFY copiedChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText CONSTANT)
    Q_PROPERTY(QString unavailableButton READ unavailableButton NOTIFY pictureChanged)
    Q_PROPERTY(QVariantList toolbar READ toolbar NOTIFY toolbarChanged)
    Q_PROPERTY(QString saveName READ saveName NOTIFY pictureChanged)
    Q_PROPERTY(QUrl saveFolder READ saveFolder CONSTANT)
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)
    // A save is being written, on the worker pool.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 8;
    static constexpr double kZoomStep = 1.5;
    static constexpr double kZoomedIn = 1.001;
    static constexpr double kSideButtonsFrom = 560;

    explicit PictureViewer(QObject* parent = nullptr);
    explicit PictureViewer(ViewServices& services, QObject* parent = nullptr);

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services);
    AppUI* ui() const { return m_ui; }
    void setUi(AppUI* ui);
    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);

    bool showing() const { return current() != nullptr; }
    QString name() const;
    QString caption() const;
    QString counterText() const;
    QString sourceKind() const;
    bool gone() const;
    bool loaded() const { return m_loaded.has_value(); }
    QImage image() const { return m_loaded ? m_loaded->image : QImage(); }
    QSizeF imageSize() const { return m_loaded ? QSizeF(m_loaded->image.size()) : QSizeF(); }
    bool hasPrevious() const;
    bool hasNext() const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    bool zoomedIn() const { return m_zoom > kZoomedIn; }
    QString zoomText() const;
    bool copied() const { return m_copied; }
    QString copyText() const;
    static QString unavailableText();
    QString unavailableButton() const;
    QVariantList toolbar() const;
    QString saveName() const;
    QUrl saveFolder() const;
    QString saveProblem() const { return m_saveProblem; }
    bool saving() const { return m_saving > 0; }

    Q_INVOKABLE void close();
    Q_INVOKABLE void step(int step);
    // A key press; true when it was handled. `command`: the Ctrl key.
    Q_INVOKABLE bool handleKey(int key, const QString& text, bool command);
    Q_INVOKABLE void toggleZoom(double stageWidth, double stageHeight);
    Q_INVOKABLE void pinchChanged(double magnification);
    Q_INVOKABLE void pinchEnded();
    Q_INVOKABLE static bool showsSideButtons(double stageWidth) { return stageWidth > kSideButtonsFrom; }
    Q_INVOKABLE void copyPicture();
    Q_INVOKABLE void openOutside();
    Q_INVOKABLE void reveal();
    // Asks where to save: the desktop's own chooser where one answers, else
    // `ownSaveDialogNeeded` asks the view for its own dialog.
    Q_INVOKABLE void chooseSaveFile();
    // The view's own dialog could not be shown.
    Q_INVOKABLE void saveDialogFailed();
    // Writes the loaded bytes to the chosen file on the worker pool; false
    // (and `saveProblem`) when the file is refused at once, else true, and
    // `saveProblem` tells once `saving` is over.
    Q_INVOKABLE bool saveTo(const QUrl& file);

    // Rules, for tests and the views.
    static double clampZoom(double zoom);
    // The zoom after a key with Ctrl held; none when the key is no zoom key.
    static std::optional<double> keyZoom(double zoom, const QString& text);
    static double toggleTarget(double zoom, QSizeF image, QSizeF stage);
    // The last path component of `name` with separators, control characters
    // and leading dots removed; "Image" when nothing is left.
    static QString safeFileName(const QString& name);
    // Replaces the file whole; the sentence of the failure, or none.
    static std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes);
    // The download used for web and served pictures of this store.
    PreviewImageCache::Fetch fetcher() const;
    // The desktop of this view's services; none without one.
    FileDesk* desk() const;

signals:
    void uiChanged();
    void storeChanged();
    void pictureChanged();
    void loadedChanged();
    void zoomChanged();
    void copiedChanged();
    void toolbarChanged();
    void saveProblemChanged();
    void savingChanged();
    // No desktop chooser answered: the view shows its own save dialog.
    void ownSaveDialogNeeded();
    // A load finished (for tests: a barrier).
    void loadFinished();

private:
    const PreviewImage* current() const;
    void galleryChanged();
    // The cache and the chooser outlive every view.
    QCoro::Task<> loadPicture(PreviewImage image, QList<PreviewImage> images, qsizetype index,
                              PreviewImageCache* cache);
    void setCopied(bool copied);
    void setSaveProblem(const QString& text);
    QCoro::Task<> runSaveChooser(QString name, quint64 generation, FileChooser* chooser);
    QCoro::Task<> write(QString path, QByteArray bytes);

    ViewServices* m_services = nullptr;
    QPointer<AppUI> m_ui;
    QList<QMetaObject::Connection> m_uiConnections;
    QPointer<OstrelStore> m_store;
    QString m_shownId;
    quint64 m_generation = 0;
    std::optional<PreviewImageCache::Loaded> m_loaded;
    double m_zoom = 1;
    std::optional<double> m_zoomAtPinchStart;
    bool m_copied = false;
    bool m_choosing = false;
    QString m_saveProblem;
    int m_saving = 0;
};

} // namespace ostrel
