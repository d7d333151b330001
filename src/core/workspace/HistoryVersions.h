#pragma once
// HistoryVersions: the rows of the history panel, one per Workspace version
// in the server's order (newest first), with the texts a row shows: its
// byline, its agent's colour, its first twelve changed files and the line
// for the rest. The first row is the current version.
//
// Owned by a HistoryPanelState; main thread only. A load replaces the list
// whole; a change of the agents only repaints the colours.

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "model/Agent.h"
#include "model/WorkspaceRecords.h"

namespace ostrel {

class HistoryVersions : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each history panel keeps its versions.")

public:
    enum Role {
        HashRole = Qt::UserRole + 1,
        SubjectRole,
        BylineRole,
        ColorKnownRole, // false: the agent is unknown and the row takes the faint colour
        ColorRole,
        CurrentRole,
        FilesRole, // list of {word, path}
        MoreFilesRole,
        CommitRole,
    };

    // Files listed before the rest are counted.
    static constexpr int shownFiles = 12;

    explicit HistoryVersions(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Commit>& commits() const { return m_commits; }
    void setCommits(QList<Commit> commits);
    void setAgents(QList<Agent> agents);
    // The time bylines are measured from; the present unless a test sets it.
    void setNow(std::optional<QDateTime> now) { m_now = std::move(now); }
    int indexOf(const QString& hash) const;

    // The word for a file's change code.
    static QString statusLabel(const QString& status);
    // "and 3 more"; empty for twelve files or fewer.
    static QString moreFilesText(qsizetype files);
    // "Ada · 5 min ago", with " · Current" for the current version.
    static QString byline(const Commit& commit, bool current, const QDateTime& now);
    // The colour of the first agent named as the author; none when no agent is.
    static std::optional<QColor> authorColor(const QString& author, const QList<Agent>& agents);

private:
    QList<Commit> m_commits;
    QList<Agent> m_agents;
    std::optional<QDateTime> m_now;
};

} // namespace ostrel
