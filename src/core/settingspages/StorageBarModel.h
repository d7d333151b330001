#pragma once
// StorageBarModel: what the storage bar draws of a breakdown: the header's
// used and free texts, one segment per category holding bytes (in category
// order, each with its width for the bar's width), the legend, and the
// sentence a screen reader speaks. Colours stay the view's, by category.
// Made by the bar; main thread.

#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "model/Storage.h"

namespace ostrel {

class StorageBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant breakdown READ breakdownValue WRITE setBreakdownValue NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed)
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    static constexpr double spacing = 2;
    static constexpr double minimumWidth = 3;

    explicit StorageBarModel(QObject* parent = nullptr) : QObject(parent) {}

    // {category, title, size, x, width} per category holding bytes.
    static QVariantList segmentsFor(const StorageBreakdown& breakdown, double width);

    QVariant breakdownValue() const { return QVariant::fromValue(m_breakdown); }
    void setBreakdownValue(const QVariant& value);
    const StorageBreakdown& breakdown() const { return m_breakdown; }
    double width() const { return m_width; }
    void setWidth(double width);

    QString usedText() const;
    // " · 40.0 GB free", or empty when the free space is not known.
    QString freeText() const;
    QVariantList segments() const { return segmentsFor(m_breakdown, m_width); }
    QString summary() const;

signals:
    void changed();

private:
    StorageBreakdown m_breakdown;
    double m_width = 0;
};

} // namespace ostrel
