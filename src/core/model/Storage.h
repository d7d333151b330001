#pragma once
// The server's report of its disk use, the answer to removing old files, and
// the texts and bar widths the storage page makes from them. Plain values,
// strict, no defaults; encoding writes the same keys and leaves out optional
// values that are none. Any thread.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"

namespace ostrel {

// The categories of a breakdown, in the order of every list and bar made
// from one.
enum class StorageCategory { chats, attachments, health, workspace, history, other };

} // namespace ostrel

template <>
struct ostrel::json::EnumTable<ostrel::StorageCategory> {
    static constexpr std::array entries{
        std::pair{StorageCategory::chats, std::string_view("chats")},
        std::pair{StorageCategory::attachments, std::string_view("attachments")},
        std::pair{StorageCategory::health, std::string_view("health")},
        std::pair{StorageCategory::workspace, std::string_view("workspace")},
        std::pair{StorageCategory::history, std::string_view("history")},
        std::pair{StorageCategory::other, std::string_view("other")},
    };
};

namespace ostrel {

QString storageCategoryTitle(StorageCategory category);

// A number of files and their size.
struct StorageFiles {
    Q_GADGET
    QML_VALUE_TYPE(storageFiles)
    Q_PROPERTY(qint64 count MEMBER count)
    Q_PROPERTY(qint64 bytes MEMBER bytes)
public:
    qint64 count = 0;
    qint64 bytes = 0;

    static json::Decoded<StorageFiles> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const StorageFiles&) const = default;
};

// The disk use of one agent's chat; identified by `agentId`.
struct StorageChat {
    Q_GADGET
    QML_VALUE_TYPE(storageChat)
    Q_PROPERTY(QString agentId MEMBER agentId)
    Q_PROPERTY(qint64 messages MEMBER messages)
    Q_PROPERTY(qint64 files MEMBER files)
    Q_PROPERTY(qint64 bytes MEMBER bytes)
public:
    QString agentId;
    qint64 messages = 0;
    qint64 files = 0;
    qint64 bytes = 0;

    static json::Decoded<StorageChat> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const StorageChat&) const = default;
};

using StorageCategoryBytes = std::pair<StorageCategory, qint64>;

// Disk use by category and the disk's free space.
struct StorageBreakdown {
    Q_GADGET
    QML_VALUE_TYPE(storageBreakdown)
    Q_PROPERTY(QMap<QString, qint64> bytes MEMBER bytes)
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(std::optional<qint64> free MEMBER free)
    Q_PROPERTY(QString database MEMBER database)
public:
    QMap<QString, qint64> bytes; // by a category's raw text; unknown keys are kept, never shown
    qint64 total = 0;
    std::optional<qint64> free;
    QString database; // carried and compared, not read

    static json::Decoded<StorageBreakdown> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const StorageBreakdown&) const = default;

    // The categories holding more than zero bytes, in category order.
    static QList<StorageCategoryBytes> categoryBytes(const QMap<QString, qint64>& bytes);
    // "Ostrel uses 2.9 MB, 1.0 GB free: Chats 2 KB, Other 5 bytes"
    static QString summaryText(const QMap<QString, qint64>& bytes, qint64 total, std::optional<qint64> free);
};

struct StorageInfo {
    Q_GADGET
    QML_VALUE_TYPE(storageInfo)
    Q_PROPERTY(qint64 database MEMBER database)
    Q_PROPERTY(ostrel::StorageFiles files MEMBER files)
    Q_PROPERTY(QList<ostrel::StorageChat> chats MEMBER chats)
    Q_PROPERTY(ostrel::StorageFiles removable MEMBER removable)
    Q_PROPERTY(std::optional<ostrel::StorageBreakdown> breakdown MEMBER breakdown)
public:
    using Files = StorageFiles;
    using Chat = StorageChat;

    qint64 database = 0; // bytes
    Files files;         // all files held in chats
    QList<Chat> chats;
    Files removable; // what removing files older than the asked age would delete
    std::optional<StorageBreakdown> breakdown;

    static json::Decoded<StorageInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const StorageInfo&) const = default;
};

// The answer to removing old files.
struct PruneResult {
    Q_GADGET
    QML_VALUE_TYPE(pruneResult)
    Q_PROPERTY(ostrel::StorageFiles removed MEMBER removed)
    Q_PROPERTY(ostrel::StorageInfo storage MEMBER storage)
public:
    StorageFiles removed;
    StorageInfo storage; // the report after the removal

    static json::Decoded<PruneResult> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PruneResult&) const = default;
};

// The widths of a bar's segments, side by side with `spacing` between them:
// proportional to `values`, none narrower than `minimum` while there is room
// for that, all equal when there is not. The widths of the segments that
// stay proportional add up to the room left by the spacing.
QList<double> storageBarWidths(const QList<qint64>& values, double width, double spacing, double minimum);

} // namespace ostrel
