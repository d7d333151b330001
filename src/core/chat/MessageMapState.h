#pragma once
// MessageMapState: the message map of one chat pane, made and owned by its
// ChatViewState (`chat.map` in QML). It keeps one mark per message the user
// sent and which of them is current, and answers the map's geometry. The
// chat hands it the views' preview cache once it has its services, and the
// thread, whether the list follows its end and which rows are on screen
// whenever one of them changes. Main thread.

#include <memory>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "chat/MessageMapRules.h"
#include "chat/PreviewCache.h"
#include "model/Message.h"

namespace ostrel {

class MessageMapState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chat view makes its own message map.")
    Q_PROPERTY(QList<ostrel::MapMark> marks READ marks NOTIFY marksChanged)
    // How many marks there are: views read this and `mark()`, never the whole
    // list, which QML would copy mark by mark on every read.
    Q_PROPERTY(int count READ count NOTIFY marksChanged)
    Q_PROPERTY(QString currentMark READ currentMark NOTIFY currentMarkChanged)
    // What assistive tools read as the map's value: the current mark's text.
    Q_PROPERTY(QString currentText READ currentText NOTIFY currentTextChanged)
    // The map's accessible hint.
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    // Makes its previews with a cache of its own until it is handed one.
    explicit MessageMapState(QObject* parent = nullptr);
    // Makes its previews with `previews`, which outlives it.
    explicit MessageMapState(PreviewCache& previews, QObject* parent = nullptr);

    // The cache to make previews with from now on; none: its own.
    void setPreviews(PreviewCache* previews) { m_previews = previews; }

    // Every mark with its texts; views read `count` and `mark()`.
    QList<MapMark> marks() const;
    int count() const { return int(m_sources.marks.size()); }
    // The mark at `index`, or an empty one outside the list. Its texts are
    // made as it is read.
    Q_INVOKABLE ostrel::MapMark mark(int index) const;
    QString currentMark() const { return m_currentMark; }
    // Empty when there is no current mark or it names none.
    QString currentText() const;
    static QString hint();
    // The newest mark still waits for the agent's reply.
    bool waitsForReply() const { return m_waitsForReply; }

    // The thread changed: its marks, then the current mark.
    void update(const QList<Message>& thread, bool pinned, const QStringList& visible);
    // Whether the list follows its end or which rows are on screen changed.
    void updateCurrent(const QList<Message>& thread, bool pinned, const QStringList& visible);

    // ---- the map's geometry ------------------------------------------------------

    Q_INVOKABLE double spacing(double height, int count, double pitch) const;
    Q_INVOKABLE int indexAt(double y, double spacing, int count) const;
    Q_INVOKABLE ostrel::MapMarkLook markLook(bool expanded, bool active, bool current) const;
    // The mark an accessibility step from the current one lands on, or -1.
    Q_INVOKABLE int step(int by) const;
    // The newest mark of the message `id`, or -1.
    Q_INVOKABLE int markIndex(const QString& id) const;
    Q_INVOKABLE QString markTime(const QString& iso) const;

signals:
    void marksChanged();
    void currentMarkChanged();
    void currentTextChanged();

private:
    // The cache handed in, or this map's own.
    PreviewCache& previews() const;
    // Searched from the newest mark, where the reader mostly is.
    int indexOf(const QString& id) const;

    MapSources m_sources;
    // Whether the newest mark had no reply at the last update.
    bool m_waitsForReply = false;
    QString m_currentMark;
    // Where `m_currentMark` is among the marks: views ask for it on every change.
    int m_currentIndex = -1;
    PreviewCache* m_previews = nullptr;
    mutable std::unique_ptr<PreviewCache> m_ownPreviews;
};

} // namespace ostrel
