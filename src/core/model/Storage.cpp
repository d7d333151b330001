/*
 * Decodes and encodes the disk use report, and turns its numbers into the summary text and bar
 * widths of the storage page. The category table drives the display: categoryBytes walks it to
 * pick and order the entries, and summaryText joins them with their titles. storageBarWidths knows
 * nothing of categories; it takes bare values and returns one width for each, in the same order.
 */
#include "model/Storage.h"

#include <QStringList>

#include "model/TimeTexts.h"

namespace ostrel {

// Titles for display, separate from the raw keys of the JSON: health is sent as "health" but shown
// as "Apple Health".
QString storageCategoryTitle(StorageCategory category)
{
    switch (category) {
    case StorageCategory::chats: return QStringLiteral("Chats");
    case StorageCategory::attachments: return QStringLiteral("Attachments");
    case StorageCategory::health: return QStringLiteral("Apple Health");
    case StorageCategory::workspace: return QStringLiteral("Workspace files");
    case StorageCategory::history: return QStringLiteral("Version history");
    case StorageCategory::other: return QStringLiteral("Other");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new category has no title.
    return QString();
}

json::Decoded<StorageFiles> StorageFiles::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    StorageFiles f;
    // Zero must be sent as such; an absent number is not read as 0.
    r.required(QStringLiteral("count"), f.count);
    r.required(QStringLiteral("bytes"), f.bytes);
    return r.finish(std::move(f));
}

QJsonObject StorageFiles::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("count"), count).put(QStringLiteral("bytes"), bytes);
}

json::Decoded<StorageChat> StorageChat::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    StorageChat c;
    r.required(QStringLiteral("agentId"), c.agentId);
    r.required(QStringLiteral("messages"), c.messages);
    // A plain number here, while the key of the same name in StorageInfo holds a count and a size.
    r.required(QStringLiteral("files"), c.files);
    r.required(QStringLiteral("bytes"), c.bytes);
    return r.finish(std::move(c));
}

QJsonObject StorageChat::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("agentId"), agentId)
        .put(QStringLiteral("messages"), messages)
        .put(QStringLiteral("files"), files)
        .put(QStringLiteral("bytes"), bytes);
}

json::Decoded<StorageBreakdown> StorageBreakdown::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    StorageBreakdown b;
    r.required(QStringLiteral("bytes"), b.bytes);
    r.required(QStringLiteral("total"), b.total);
    r.optional(QStringLiteral("free"), b.free);
    // Text here, although StorageInfo has a number under the same key.
    r.required(QStringLiteral("database"), b.database);
    return r.finish(std::move(b));
}

QJsonObject StorageBreakdown::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("bytes"), bytes)
        .put(QStringLiteral("total"), total)
        .put(QStringLiteral("free"), free)
        .put(QStringLiteral("database"), database);
}

QList<StorageCategoryBytes> StorageBreakdown::categoryBytes(const QMap<QString, qint64>& bytes)
{
    QList<StorageCategoryBytes> out;
    for (const auto& [category, raw] : json::EnumTable<StorageCategory>::entries) {
        // Looking up from the table into the map is what drops unknown keys and fixes the order,
        // since the map itself sorts by key. A category the server left out counts as 0.
        const qint64 count = bytes.value(QString::fromLatin1(raw.data(), qsizetype(raw.size())), 0);
        if (count > 0)
            out.append({category, count});
    }
    return out;
}

// Prints the total as given instead of adding up the categories, so it can include bytes under
// unknown keys. Each figure is rounded alone: two categories of 1536 bytes read "2 KB" each beside
// a total of "3 KB".
QString StorageBreakdown::summaryText(const QMap<QString, qint64>& bytes, qint64 total, std::optional<qint64> free)
{
    QString text = QStringLiteral("Ostrel uses ") + byteCountText(total);
    // Tests presence, not size: a full disk still reads "0 bytes free".
    if (free)
        text += QStringLiteral(", ") + byteCountText(*free) + QStringLiteral(" free");
    text += QStringLiteral(": ");
    QStringList parts;
    for (const auto& [category, count] : categoryBytes(bytes))
        parts.append(storageCategoryTitle(category) + u' ' + byteCountText(count));
    return text + parts.join(QStringLiteral(", "));
}

json::Decoded<StorageInfo> StorageInfo::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    StorageInfo s;
    r.required(QStringLiteral("database"), s.database);
    r.required(QStringLiteral("files"), s.files);
    r.required(QStringLiteral("chats"), s.chats);
    r.required(QStringLiteral("removable"), s.removable);
    r.optional(QStringLiteral("breakdown"), s.breakdown);
    return r.finish(std::move(s));
}

QJsonObject StorageInfo::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("database"), database)
        .put(QStringLiteral("files"), files)
        .put(QStringLiteral("chats"), chats)
        .put(QStringLiteral("removable"), removable)
        .put(QStringLiteral("breakdown"), breakdown);
}

json::Decoded<PruneResult> PruneResult::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PruneResult p;
    r.required(QStringLiteral("removed"), p.removed);
    r.required(QStringLiteral("storage"), p.storage);
    return r.finish(std::move(p));
}

QJsonObject PruneResult::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("removed"), removed).put(QStringLiteral("storage"), storage);
}

QList<double> storageBarWidths(const QList<qint64>& values, double width, double spacing, double minimum)
{
    const qsizetype n = values.size();
    if (n == 0)
        return {};
    double available = width - spacing * double(n - 1);
    if (!(available > 0)) // also a NaN width
        available = 0;
    // Too little room for every minimum: with width 100, spacing 2, minimum 40 and three values,
    // 96 is available but 120 needed, so each gets 32.
    if (!(available > minimum * double(n)))
        return QList<double>(n, available / double(n));

    // Segments too small for the minimum are pinned at it and the rest share
    // what is left in proportion; pinning can push others under the minimum,
    // so repeat until none is. Each pass pins at least one more segment.
    QList<bool> pinned(n, false);
    qsizetype pinnedCount = 0;
    QList<double> widths(n, 0.0);
    // Example: values 1, 10, 89 with 100 available and minimum 10. The first pass gives 1, 10, 89
    // and pins the first; the second shares 90 over 99, so the next falls to about 9.1 and is
    // pinned too; the third gives 10, 10, 80 and ends.
    for (;;) {
        const double remaining = available - double(pinnedCount) * minimum;
        // A 64-bit sum of byte counts near the limit would overflow; a long
        // double holds any sum of a few of them closely enough for points.
        long double freeTotal = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (!pinned[i])
                freeTotal += values[i];
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (pinned[i])
                widths[i] = minimum;
            else
                widths[i] = freeTotal > 0 ? double(values[i] * static_cast<long double>(remaining) / freeTotal) : 0.0;
        }
        bool pinnedMore = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (!pinned[i] && widths[i] < minimum) {
                pinned[i] = true;
                ++pinnedCount;
                pinnedMore = true;
            }
        }
        // Widths were computed before this pass's pinning, so they are final only when it pinned
        // nothing.
        if (!pinnedMore)
            return widths;
    }
}

} // namespace ostrel
