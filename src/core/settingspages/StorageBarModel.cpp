/*
 * Turns a storage breakdown and a bar width into ready segments and texts. Both setters share one
 * signal, and the segments are computed anew on each read from the two stored values, so no cached
 * list can go stale.
 */
#include "settingspages/StorageBarModel.h"

#include <QVariantMap>

#include "model/TimeTexts.h"

namespace ostrel {

QVariantList StorageBarModel::segmentsFor(const StorageBreakdown& breakdown, double width)
{
    const QList<StorageCategoryBytes> shown = StorageBreakdown::categoryBytes(breakdown.bytes);
    QList<qint64> bytes;
    for (const StorageCategoryBytes& entry : shown)
        bytes.append(entry.second);
    const QList<double> widths = storageBarWidths(bytes, width, spacing, minimumWidth);
    QVariantList out;
    double x = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto [category, size] = shown.at(i);
        out.append(QVariantMap{
            {QStringLiteral("category"), json::enumText(category)},
            {QStringLiteral("title"), storageCategoryTitle(category)},
            {QStringLiteral("size"), byteCountText(size)},
            {QStringLiteral("x"), x},
            {QStringLiteral("width"), widths.at(i)},
        });
        // Each segment starts one gap after the last ends: widths of 50 and 30 with the gap of 2
        // put the starts at 0, 52 and 84.
        x += widths.at(i) + spacing;
    }
    return out;
}

void StorageBarModel::setBreakdownValue(const QVariant& value)
{
    // A variant that cannot be converted reads as a default-made breakdown instead of failing.
    const StorageBreakdown breakdown = value.value<StorageBreakdown>();
    if (breakdown == m_breakdown)
        return;
    m_breakdown = breakdown;
    emit changed();
}

void StorageBarModel::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit changed();
}

QString StorageBarModel::usedText() const
{
    return byteCountText(m_breakdown.total) + QStringLiteral(" used");
}

QString StorageBarModel::freeText() const
{
    // Only a missing value hides the text; 0 bytes free is still shown.
    if (!m_breakdown.free)
        return {};
    return QStringLiteral(" · ") + byteCountText(*m_breakdown.free) + QStringLiteral(" free");
}

QString StorageBarModel::summary() const
{
    return StorageBreakdown::summaryText(m_breakdown.bytes, m_breakdown.total, m_breakdown.free);
}

} // namespace ostrel
