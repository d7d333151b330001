/*
 * Serves the versions as rows of a flat list and works out their texts and colours on demand from
 * the stored commits and agents. Row 0 counts as the current version, so the order given to
 * setCommits matters. New commits reset the model, while new agents signal just the two colour
 * roles. The static helpers do the formatting and use nothing of the model's state.
 */
#include "workspace/HistoryVersions.h"

#include <QVariantMap>

#include "model/TimeTexts.h"
#include "settings/Palette.h"

namespace ostrel {

HistoryVersions::HistoryVersions(QObject* parent)
    : QAbstractListModel(parent)
{
}

int HistoryVersions::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_commits.size());
}

QVariant HistoryVersions::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes, rows out of range and indexes of another model, so the lookup
    // below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Commit& commit = m_commits.at(index.row());
    const bool current = index.row() == 0;
    switch (role) {
    case HashRole:
        return commit.hash;
    case SubjectRole:
        return commit.subject;
    case BylineRole:
        // Unless a time is set, the present is read on each request, so a byline ages when a view
        // asks for it again.
        return byline(commit, current, m_now.value_or(QDateTime::currentDateTime()));
    case ColorKnownRole:
        return authorColor(commit.author, m_agents).has_value();
    case ColorRole:
        // Without a known colour this is an invalid QColor; colorKnown tells the view not to use
        // it.
        return authorColor(commit.author, m_agents).value_or(QColor());
    case CurrentRole:
        return current;
    case FilesRole: {
        QVariantList files;
        // mid copes with short lists: 3 files give 3 entries, 15 give the first 12.
        for (const Commit::File& file : commit.files.mid(0, shownFiles))
            files.append(QVariantMap{{QStringLiteral("word"), statusLabel(file.status)},
                                     {QStringLiteral("path"), file.path}});
        return files;
    }
    case MoreFilesRole:
        return moreFilesText(commit.files.size());
    case CommitRole:
        return QVariant::fromValue(commit);
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryVersions::roleNames() const
{
    return {{HashRole, "hash"},
            {SubjectRole, "subject"},
            {BylineRole, "byline"},
            {ColorKnownRole, "colorKnown"},
            {ColorRole, "agentColor"},
            {CurrentRole, "current"},
            {FilesRole, "files"},
            {MoreFilesRole, "moreFiles"},
            {CommitRole, "commit"}};
}

void HistoryVersions::setCommits(QList<Commit> commits)
{
    beginResetModel();
    m_commits = std::move(commits);
    endResetModel();
}

void HistoryVersions::setAgents(QList<Agent> agents)
{
    m_agents = std::move(agents);
    // An empty list has no last row; the range would end at row -1.
    if (!m_commits.isEmpty())
        emit dataChanged(index(0), index(int(m_commits.size()) - 1), {ColorKnownRole, ColorRole});
}

int HistoryVersions::indexOf(const QString& hash) const
{
    for (qsizetype i = 0; i < m_commits.size(); ++i)
        if (m_commits.at(i).hash == hash)
            return int(i);
    return -1;
}

QString HistoryVersions::statusLabel(const QString& status)
{
    if (status == u"A")
        return QStringLiteral("Added");
    if (status == u"D")
        return QStringLiteral("Removed");
    if (status == u"R")
        return QStringLiteral("Renamed");
    // The codes are compared whole and by case, so "M", "a" and an empty code all read "Changed".
    return QStringLiteral("Changed");
}

QString HistoryVersions::moreFilesText(qsizetype files)
{
    // 12 files give no text, and 13 give "and 1 more".
    if (files <= shownFiles)
        return {};
    return QStringLiteral("and %1 more").arg(files - shownFiles);
}

QString HistoryVersions::byline(const Commit& commit, bool current, const QDateTime& now)
{
    QString text = commit.author + QStringLiteral(" · ") + relativeTimeText(commit.date, now, CalendarSettings::current());
    if (current)
        text += QStringLiteral(" · Current");
    return text;
}

std::optional<QColor> HistoryVersions::authorColor(const QString& author, const QList<Agent>& agents)
{
    for (const Agent& agent : agents)
        if (agent.name == author)
            return Color::fromHex(agent.color);
    return std::nullopt;
}

} // namespace ostrel
