#pragma once
// RemotePicture: one picture at a web address or on the environment's server,
// loaded for a view through the app's PreviewImageCache, so a thumbnail
// keeps the same rules as the picture viewer: a 2xx answer only, a 60-second
// idle limit, at most 26,214,400 bytes, the device token only to the
// environment's own origin, bounded decoding, one request for every view
// that asks for the same address at the same time, and the last 12 pictures
// kept within the cache's bound in bytes. A thumbnail sets `maxSide`: it then
// holds a copy scaled down off the main thread, never the whole picture, so
// the views do not keep alive what the cache let go.
//
// Made by a view beside the item that draws `image`, which hands it the
// views' services; main thread. Loading starts once the object is complete
// and again whenever `source` or `store` changes; a result that comes after
// such a change is dropped. Without a picture cache in its services every
// picture fails.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "files/PreviewImageCache.h"

Q_MOC_INCLUDE("store/OstrelStore.h")

class QNetworkAccessManager;

namespace ostrel {

class OstrelStore;
class ViewServices;

class RemotePicture : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    // The store whose client's origin and device session the download uses; none: no token.
    Q_PROPERTY(ostrel::OstrelStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // The longest side the view draws, in pixels; 0 keeps the whole picture.
    Q_PROPERTY(int maxSide READ maxSide WRITE setMaxSide NOTIFY maxSideChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Null until `status` is Ready.
    Q_PROPERTY(QImage image READ image NOTIFY statusChanged)
    Q_PROPERTY(QSize size READ size NOTIFY statusChanged)

public:
    enum class Status { Empty, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit RemotePicture(QObject* parent = nullptr);
    explicit RemotePicture(ViewServices& services, QObject* parent = nullptr);

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services);
    OstrelStore* store() const { return m_store; }
    void setStore(OstrelStore* store);
    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    int maxSide() const { return m_maxSide; }
    void setMaxSide(int side);
    Status status() const { return m_status; }
    QImage image() const { return m_image; }
    QSize size() const { return m_image.size(); }

    void classBegin() override;
    void componentComplete() override;

signals:
    void storeChanged();
    void sourceChanged();
    void maxSideChanged();
    void statusChanged();

private:
    void restart();
    void finish(Status status, const QImage& image);
    // The cache outlives every view.
    QCoro::Task<> load(PreviewImage picture, quint64 generation, PreviewImageCache* cache);
    QCoro::Task<> scaleDown(QImage image, quint64 generation);
    bool needsScaling(const QImage& image) const;

    ViewServices* m_services = nullptr;
    QPointer<OstrelStore> m_store;
    QUrl m_source;
    int m_maxSide = 0;
    Status m_status = Status::Empty;
    QImage m_image;
    bool m_complete = true;
    quint64 m_generation = 0;
};

} // namespace ostrel
