#pragma once
// BackgroundImageModel: the row of the Appearance page through which the
// user chooses, replaces or removes the one background image the server
// keeps. The chosen file is read off the main thread, at most 10 MB of it,
// and handed to the settings changes as an upload; every failure becomes the
// problem of the background setting, which the page's status line shows.
// A read still running when the page goes holds only the store, weakly.
// Made by its view, which hands it the views' services (the desktop's
// chooser); main thread.

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "settingspages/StorePageModel.h"

namespace ostrel {

class FileChooser;
class ViewServices;

// What became of reading a chosen picture: its bytes, or why not.
struct BackgroundRead {
    std::optional<QByteArray> bytes;
    QString refusal;
};

class BackgroundImageModel : public ServerSettingsPage {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QUrl thumbnail READ thumbnail NOTIFY changed)
    Q_PROPERTY(QString chooseText READ chooseText NOTIFY changed)
    Q_PROPERTY(bool reading READ reading NOTIFY changed)

public:
    static constexpr qint64 maxBytes = 10 * 1024 * 1024;

    explicit BackgroundImageModel(QObject* parent = nullptr);

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }

    // Reads a chosen file; any thread. Only a regular file is opened (a pipe
    // would block), and never more than one byte past the limit is read.
    static BackgroundRead readImage(const QUrl& file);
    static QString tooLargeText() { return QStringLiteral("Choose an image up to 10 MB."); }

    bool hasImage() const { return m_hasImage; }
    QUrl thumbnail() const { return m_thumbnail; }
    QString chooseText() const;
    bool reading() const { return m_reading; }

    // Opens the desktop's chooser, or asks the view for its own.
    Q_INVOKABLE void choose();
    // The view's own chooser could not be shown.
    Q_INVOKABLE void chooserFailed();
    // Reads the chosen file and uploads it.
    Q_INVOKABLE void importFile(const QUrl& file);
    Q_INVOKABLE void remove();
    Q_INVOKABLE QUrl picturesFolder() const;

signals:
    void ownChooserNeeded();

protected:
    void refresh() override;

private:
    static QCoro::Task<> runChooser(QPointer<BackgroundImageModel> self, QPointer<OstrelStore> store, QUrl folder,
                                    FileChooser* chooser);
    static QCoro::Task<> runImport(QPointer<BackgroundImageModel> self, QPointer<OstrelStore> store, QUrl file);
    void setReading(bool reading);

    ViewServices* m_services = nullptr;
    bool m_hasImage = false;
    QUrl m_thumbnail;
    bool m_reading = false;
    bool m_choosing = false;
};

} // namespace ostrel
