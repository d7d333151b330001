/*
 * Presents a diff's text as a flat list model with one row per line, each giving its text and its
 * kind. setText() splits the text and resets the model; kinds are worked out from the raw line
 * whenever data() is asked. The colour functions take the kind as the number KindRole returns and
 * pick from the palette given.
 */
#include "workspace/DiffLines.h"

namespace ostrel {

DiffLines::DiffLines(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DiffLines::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant DiffLines::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& line = m_lines.at(index.row());
    switch (role) {
    case TextRole:
        return shown(line);
    case KindRole:
        return int(kind(line));
    default:
        return {};
    }
}

QHash<int, QByteArray> DiffLines::roleNames() const
{
    return {{TextRole, "text"}, {KindRole, "kind"}};
}

void DiffLines::setText(const QString& diff)
{
    // The lines are replaced between the two reset calls, so views drop their old indexes.
    beginResetModel();
    m_lines = split(diff);
    endResetModel();
}

QStringList DiffLines::split(const QString& diff)
{
    // Empty parts are kept: "a\n\nb" gives three rows, and a final newline adds an empty last row.
    return diff.split(u'\n');
}

DiffLines::Kind DiffLines::kind(const QString& line)
{
    // File headers are tested first, since "+++ b/x" also starts with a plus and would otherwise
    // count as added.
    if (line.startsWith(u"+++") || line.startsWith(u"---") || line.startsWith(u"diff "))
        return Kind::fileHeader;
    if (line.startsWith(u'+'))
        return Kind::added;
    if (line.startsWith(u'-'))
        return Kind::removed;
    if (line.startsWith(u"@@"))
        return Kind::hunk;
    return Kind::context;
}

QString DiffLines::shown(const QString& line)
{
    return line.isEmpty() ? QStringLiteral(" ") : line;
}

QColor DiffLines::lineColor(int kind, const Palette& palette)
{
    switch (Kind(kind)) {
    case Kind::fileHeader:
        return palette.ink;
    case Kind::added:
        return palette.ok;
    case Kind::removed:
        return palette.danger;
    case Kind::hunk:
        return palette.faint;
    case Kind::context:
        break;
    }
    return palette.muted;
}

QColor DiffLines::lineBackground(int kind, const Palette& palette)
{
    auto washed = [](QColor colour) {
        // Scales the wash's own opacity, so 0.5 becomes 0.3; the colour is a copy and the palette
        // keeps its own.
        colour.setAlphaF(colour.alphaF() * 0.6f);
        return colour;
    };
    switch (Kind(kind)) {
    case Kind::fileHeader:
        return palette.hover;
    case Kind::added:
        return washed(palette.accentWash);
    case Kind::removed:
        return washed(palette.dangerWash);
    case Kind::hunk:
    case Kind::context:
        break;
    }
    return QColor(Qt::transparent);
}

} // namespace ostrel
