#pragma once
// ChatSearchState: the search of one chat pane, made and owned by its
// ChatViewState (`chat.search` in QML). It keeps the query, the results of
// the debounced server search (or, when the server cannot search, of a look
// through the loaded messages) and the current match, and asks the chat to
// bring a match to view. The window's AppUI says which chat searches.
// Main thread; its tasks hold it weakly and compare a generation after
// every wait, so a newer search makes an older one stop.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "model/Message.h"

namespace ostrel {

class ChatViewState;

class ChatSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chat view makes its own search.")
    Q_PROPERTY(bool searchingHere READ searchingHere NOTIFY searchingHereChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString searched READ searched NOTIFY resultsChanged)
    Q_PROPERTY(QString highlight READ highlight NOTIFY resultsChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY resultsChanged)
    Q_PROPERTY(int matchIndex READ matchIndex NOTIFY resultsChanged)
    Q_PROPERTY(QString match READ match NOTIFY resultsChanged)
    Q_PROPERTY(QString counter READ counter NOTIFY resultsChanged)

public:
    // A child of `chat`, which outlives it.
    explicit ChatSearchState(ChatViewState& chat);

    bool searchingHere() const;
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString searched() const { return m_searched; }
    // What rows highlight: the settled query while this chat's search is open.
    QString highlight() const { return searchingHere() ? m_searched : QString(); }
    // -1 while the typed query is not the settled one.
    int matchCount() const;
    int matchIndex() const;
    QString match() const { return m_match; }
    QString counter() const;
    QList<SearchMatch> found() const { return m_found; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // To the older (-1) or newer (1) match, round the ends.
    Q_INVOKABLE void step(int delta);

    // Where in the message its first match lies (0 to 1).
    double matchPlace(const Message& message) const;

    // The chat's AppUI changed: follows which chat it says searches.
    void followUi();
    // The query, the chat's newest message or whether it settled may have
    // changed: searches again when they did.
    void refresh();

signals:
    void searchingHereChanged();
    void queryChanged();
    void resultsChanged();

private:
    void uiSearchingChanged();
    void setResults(QString searched, QList<SearchMatch> found, QString match);

    static QCoro::Task<> run(QPointer<ChatSearchState> self, qint64 generation, QString query, bool keep);

    ChatViewState& m_chat;
    QList<QMetaObject::Connection> m_uiConnections;
    QString m_query;
    QString m_searched;
    QList<SearchMatch> m_found;
    QString m_match;
    qint64 m_searches = 0;
    QString m_key; // the query, newest message and settledness searched last
};

} // namespace ostrel
