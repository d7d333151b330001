#pragma once
// PushKeyModel: the push key section of the Notifications page, for a server
// on this computer: the key's identity once the server has one (with its
// removal after a question), else the key file chooser, the Key ID and Team
// ID fields and Save. The server never sends the key back.
//
// A chosen file is opened without waiting on it and taken only when it is a
// regular file of fewer than 10,000 bytes whose text holds "PRIVATE KEY";
// at most that many bytes are read. Anything else is refused with one
// sentence and leaves an earlier accepted file in place. The key's text
// lives only here: wiped by a successful save and when the section goes.
// Made by the section, which hands it the views' services (the desktop's
// chooser); main thread.

#include <optional>

#include <QByteArray>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "settingspages/StorePageModel.h"

namespace ostrel {

class FileChooser;
class ViewServices;

// What reading a chosen key file gave: its text, or nothing (refused).
struct KeyFileRead {
    std::optional<QString> text;
};

class PushKeyModel : public StorePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed)
    Q_PROPERTY(QString shownKeyId READ shownKeyId NOTIFY changed)
    Q_PROPERTY(QString shownTeamId READ shownTeamId NOTIFY changed)
    Q_PROPERTY(QString keyID READ keyID WRITE setKeyID NOTIFY changed)
    Q_PROPERTY(QString teamID READ teamID WRITE setTeamID NOTIFY changed)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY changed)
    Q_PROPERTY(QString chooserLabel READ chooserLabel NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)

public:
    static constexpr qint64 kMaxKeyFileBytes = 9'999;
    static inline const QString refusedText = QStringLiteral(
        "That is not an APNs key. Choose the AuthKey_….p8 file from your Apple Developer account.");

    explicit PushKeyModel(QObject* parent = nullptr);
    ~PushKeyModel() override;

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }

    // Opens the file without blocking on it (a pipe or device is refused at
    // once), reads at most kMaxKeyFileBytes + 1 bytes, and gives its text
    // when it is a regular file that small, valid UTF-8 and holding
    // "PRIVATE KEY".
    static KeyFileRead readKeyFile(const QString& path);
    // The ten capitals or digits after the first "AuthKey_" in a file name.
    static std::optional<QString> keyIdFromFileName(const QString& fileName);
    // Trims spaces and tabs (and other blanks) at both ends, not line breaks.
    static QString trimBlanks(const QString& text);

    bool hasKey() const;
    QString shownKeyId() const;
    QString shownTeamId() const;
    QString keyID() const { return m_keyID; }
    void setKeyID(const QString& text);
    QString teamID() const { return m_teamID; }
    void setTeamID(const QString& text);
    bool hasFile() const { return m_key.has_value(); }
    QString chooserLabel() const;
    bool saveEnabled() const;
    bool confirming() const { return m_confirming; }

    // Opens the desktop's file chooser; `ownChooserNeeded` asks the view for
    // its own dialog where the desktop offers none.
    Q_INVOKABLE void choose();
    // Reads the file the user chose.
    Q_INVOKABLE void takeFile(const QUrl& file);
    // The chooser could not be shown.
    Q_INVOKABLE void chooserFailed(const QString& reason);
    Q_INVOKABLE void save();
    Q_INVOKABLE void askToRemove();
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void dismissRemove();

signals:
    void ownChooserNeeded();

protected:
    Connections followStore(OstrelStore& store) override;

private:
    static QCoro::Task<> runChooser(QPointer<PushKeyModel> self, FileChooser* chooser);
    void wipeKey();

    ViewServices* m_services = nullptr;
    QString m_keyID;
    QString m_teamID;
    std::optional<QString> m_key;
    QString m_fileName;
    bool m_confirming = false;
};

} // namespace ostrel
