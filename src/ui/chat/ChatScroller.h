#pragma once
// ChatScroller: the chat list's scrolling, for ChatView. It carries out what
// ChatViewState asks (to the end, a jump to a row, a row held in place while
// rows appear above it) in the window's polish step, and again whenever the
// list's content height, origin, height or row count or the aimed-at row
// moves, so every frame is drawn with the list where it was asked to be. A
// jump, and a held row once let go, stay until a frame needed no
// correction. It reports the list's geometry to the state once per polish
// pass and the rows on screen once the frame is done, and says when the
// list may take its height (`placed`, at its first scroll to the end) and
// build rows beyond its edges (`buffered`, between frames once it has been
// drawn). It follows the window's frames only while one of these waits.
//
// An item without content that ChatView makes beside its ListView; it reaches
// the list through the list's QML properties and methods. Main thread.

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "chat/ChatRules.h"
#include "chat/ChatViewState.h"

namespace ostrel {

class ChatScroller : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(ostrel::ChatViewState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool placed READ placed NOTIFY placedChanged)
    Q_PROPERTY(bool buffered READ buffered NOTIFY bufferedChanged)
    // A jump or a held row still keeps the list where it put it.
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)

public:
    explicit ChatScroller(QQuickItem* parent = nullptr);

    QQuickItem* list() const { return m_list; }
    void setList(QQuickItem* list);
    ChatViewState* state() const { return m_state; }
    void setState(ChatViewState* state);
    bool placed() const { return m_placed; }
    bool buffered() const { return m_buffered; }
    bool holding() const { return m_hold.kind != Hold::Kind::none; }

signals:
    void listChanged();
    void stateChanged();
    void placedChanged();
    void bufferedChanged();
    void holdingChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;

private slots:
    void endRequested();
    void jumpRequested(int row, ostrel::ChatViewState::Anchor anchor, double place);
    void holdRequested(const QString& id);
    void releaseRequested();
    void geometryMoved();
    void contentMoved();
    void layoutMoved();
    void movementStarted();
    void visibleMoved();
    void frameDone();

private:
    // What the list is kept at between frames.
    struct Hold {
        enum class Kind { none, row, jump };
        Kind kind = Kind::none;
        QString id;
        // A held row: where its message stood below the list's top.
        double below = 0;
        chatrules::Aim aim = chatrules::Aim::top;
        double place = 0;
        // Kept only until it settles: a jump, or a held row let go.
        bool settling = false;
        int quietFrames = 0;
    };
    // The list's properties and methods this reads and calls, found once.
    enum Property { contentY, contentHeight, originY, topMargin, bottomMargin, spacing, count, dragging, flicking,
                    propertyCount };
    enum Method { forceLayout, positionViewAtEnd, positionViewAtIndex, itemAtIndex, indexAt, methodCount };

    void bindList();
    void bindState();
    void bindWindow(QQuickWindow* window);
    double number(Property p) const;
    QQuickItem* itemAt(int row) const;
    QString idAt(int row) const;
    chatrules::ScrollRange range() const;
    void reportGeometry();
    void reportVisibleRows();
    void buffer();
    bool framesWanted() const;
    void watchFrames();
    // Carries out what was asked since the last pass.
    void moveList();
    void applyHold();
    // The list was moved by something other than this (the scroll bar, keys).
    void movedByOthers();
    void track(QQuickItem* row);
    void hold(const Hold& next);
    void dropHold();

    QPointer<QQuickItem> m_list;
    QPointer<ChatViewState> m_state;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_tracked;
    QList<QMetaObject::Connection> m_listConnections;
    QList<QMetaObject::Connection> m_stateConnections;
    QList<QMetaObject::Connection> m_trackConnections;
    QMetaObject::Connection m_frameConnection;
    QMetaProperty m_properties[propertyCount];
    QMetaMethod m_methods[methodCount];

    Hold m_hold;
    // While this moves the list itself.
    bool m_moving = false;
    bool m_endWanted = false;
    bool m_geometryStale = false;
    bool m_visiblePosted = false;
    bool m_placed = false;
    bool m_buffered = false;
    bool m_bufferPosted = false;
    // Frames begun since the list was placed.
    int m_placedFrames = 0;
    // This frame's polish passes, and whether one of them moved the list to a hold.
    int m_passes = 0;
    bool m_corrected = false;
    bool m_carryOver = false;
};

} // namespace ostrel
