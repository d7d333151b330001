#pragma once
// DiffLines: a version's diff text cut into lines, each with its class: file
// header ("+++", "---", "diff "), added, removed, hunk header ("@@") or
// context, tested in that order. The class alone decides a line's colours.
//
// Owned by a DiffViewState; main thread only.

#include <QAbstractListModel>
#include <QColor>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "settings/Palette.h"

namespace ostrel {

class DiffLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each diff view keeps its lines.")

public:
    enum class Kind { fileHeader, added, removed, hunk, context };
    Q_ENUM(Kind)
    enum Role { TextRole = Qt::UserRole + 1, KindRole };

    explicit DiffLines(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList& lines() const { return m_lines; }
    void setText(const QString& diff);

    // Every line feed ends a line; a carriage return stays in its line.
    static QStringList split(const QString& diff);
    static Kind kind(const QString& line);
    // An empty line shows as one space, so it keeps its height.
    static QString shown(const QString& line);
    Q_INVOKABLE static QColor lineColor(int kind, const ostrel::Palette& palette);
    Q_INVOKABLE static QColor lineBackground(int kind, const ostrel::Palette& palette);

private:
    QStringList m_lines;
};

} // namespace ostrel
