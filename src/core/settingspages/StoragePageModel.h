#pragma once
// StoragePageModel: the Storage page: the server's disk use by kind (the
// bar), the chats that hold messages or files with their sizes, and the
// removal of files attached to messages older than a chosen age (30 days to
// a year, 3 months at first) after a question.
//
// The use is measured when the page comes and again whenever the age or the
// store's address changes; a measurement made stale by a newer one, or still
// out when the page goes, writes nothing, and the last numbers stay until
// new ones arrive. A count of removable files is shown, and can be removed,
// only when it was measured for the age chosen now; until then the page
// says it is measuring. A removal still out when the page goes writes
// nothing; one whose age is no longer chosen has the page measure again.
// Made by the page; main thread.

#include <optional>

#include <QList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "model/Storage.h"
#include "settingspages/StorePageModel.h"

namespace ostrel {

struct StorageAge {
    int days = 0;
    QString name;
};

class StoragePageModel : public StorePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int days READ days WRITE setDays NOTIFY changed)
    Q_PROPERTY(int ageIndex READ ageIndex WRITE setAgeIndex NOTIFY changed)
    Q_PROPERTY(QStringList ageNames READ ageNames CONSTANT)
    Q_PROPERTY(bool measured READ measured NOTIFY changed)
    Q_PROPERTY(QVariant breakdown READ breakdown NOTIFY changed)
    Q_PROPERTY(QVariantList chats READ chats NOTIFY changed)
    Q_PROPERTY(QString chatsText READ chatsText NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool showsRemoveButton READ showsRemoveButton NOTIFY changed)
    Q_PROPERTY(bool removeEnabled READ removeEnabled NOTIFY changed)
    Q_PROPERTY(QString removeText READ removeText NOTIFY changed)
    Q_PROPERTY(QString nothingOldText READ nothingOldText NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmAction READ confirmAction NOTIFY changed)
    Q_PROPERTY(QString done READ done NOTIFY changed)

public:
    static const QList<StorageAge>& storageAges();
    static QString ageName(int days);
    // "12 messages · 3 files, 4.2 MB"; the files only when there are some.
    static QString chatStorageText(qint64 messages, qint64 files, qint64 bytes);
    static inline const QString measuringText = QStringLiteral("Measuring…");

    explicit StoragePageModel(QObject* parent = nullptr);

    int days() const { return m_days; }
    void setDays(int days);
    int ageIndex() const;
    void setAgeIndex(int index);
    QStringList ageNames() const;
    bool measured() const { return m_storage.has_value(); }
    const std::optional<StorageInfo>& storage() const { return m_storage; }
    QVariant breakdown() const;
    QVariantList chats() const;
    // "Measuring…", "No chats yet." or empty (the rows, or the error, show).
    QString chatsText() const;
    bool enabled() const;
    // The numbers shown were measured for the age chosen now.
    bool current() const { return m_storage && m_measuredDays == m_days; }
    bool showsRemoveButton() const { return !current() || m_storage->removable.count > 0; }
    bool removeEnabled() const { return current() && m_storage->removable.count > 0 && !busy(); }
    QString removeText() const;
    QString nothingOldText() const;
    bool confirming() const { return m_confirming; }
    QString confirmTitle() const;
    QString confirmAction() const;
    QString done() const { return m_done; }

    Q_INVOKABLE void measure();
    Q_INVOKABLE void askToRemove();
    Q_INVOKABLE void dismissRemove();
    Q_INVOKABLE void confirmRemove();

protected:
    Connections followStore(OstrelStore& store) override;
    void storeReplaced() override { measure(); }

private:
    static QCoro::Task<> runMeasure(QPointer<StoragePageModel> self, ApiTask<StorageInfo> read, int generation,
                                    int days);
    void prune(int asked);
    qint64 removableCount() const { return m_storage ? m_storage->removable.count : 0; }

    int m_days = 90;
    std::optional<StorageInfo> m_storage;
    int m_measuredDays = 0;
    bool m_confirming = false;
    QString m_done;
    int m_measures = 0;
};

} // namespace ostrel
