#include "chat/ChatScroller.h"

#include <QQuickWindow>
#include <QScopedValueRollback>

#include "chat/ChatListRow.h"
#include "common/Following.h"
#include "store/MessageListModel.h"

namespace ostrel {

namespace {

// A jump, or a held row let go, is kept until a frame needed no correction:
// the polish pass that moves it runs again whenever the layout moves the
// row, so a frame later it only confirms.
constexpr int settleFrames = 1;
// Polish passes of one frame before the rest waits for the next: a layout
// that keeps moving the aimed-at row never holds the frame up.
constexpr int passesPerFrame = 16;
// Where the rows on screen are looked for when a gap has no row.
constexpr double visibleStep = 40;

// The list's positioning modes (ListView.Beginning, ListView.Center).
constexpr int viewBeginning = 0;
constexpr int viewCenter = 1;

chatrules::Aim aimOf(ChatViewState::Anchor anchor)
{
    switch (anchor) {
    case ChatViewState::Anchor::Top:
        return chatrules::Aim::top;
    case ChatViewState::Anchor::Center:
        return chatrules::Aim::center;
    case ChatViewState::Anchor::End:
        return chatrules::Aim::end;
    case ChatViewState::Anchor::Place:
        break;
    }
    return chatrules::Aim::place;
}

// Where the message of the row `item` starts below the row's top.
double messageYOf(const QQuickItem* item)
{
    const ChatListRow* row = ChatListRow::of(item);
    return row ? row->messageY() : 0;
}

QMetaMethod slotOf(const QObject* object, const char* signature)
{
    const QMetaObject* meta = object->metaObject();
    return meta->method(meta->indexOfSlot(signature));
}

} // namespace

ChatScroller::ChatScroller(QQuickItem* parent) : QQuickItem(parent) {}

void ChatScroller::setList(QQuickItem* list)
{
    if (m_list == list)
        return;
    m_list = list;
    bindList();
    emit listChanged();
}

void ChatScroller::setState(ChatViewState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    bindState();
    emit stateChanged();
}

void ChatScroller::bindList()
{
    static constexpr const char* propertyNames[propertyCount] = {
        "contentY", "contentHeight", "originY", "topMargin", "bottomMargin", "spacing", "count", "dragging", "flicking"};
    static constexpr const char* methodNames[methodCount] = {
        "forceLayout()", "positionViewAtEnd()", "positionViewAtIndex(int,int)", "itemAtIndex(int)", "indexAt(qreal,qreal)"};
    follow(m_listConnections, m_list.data(), [this](QQuickItem* list) {
        const QMetaObject* meta = list->metaObject();
        for (int p = 0; p < propertyCount; ++p)
            m_properties[p] = meta->property(meta->indexOfProperty(propertyNames[p]));
        for (int m = 0; m < methodCount; ++m)
            m_methods[m] = meta->method(meta->indexOfMethod(methodNames[m]));
        const auto notify = [&](Property p, const char* slot) {
            return connect(list, m_properties[p].notifySignal(), this, slotOf(this, slot));
        };
        return Connections{
            notify(contentHeight, "geometryMoved()"),
            connect(list, &QQuickItem::heightChanged, this, &ChatScroller::geometryMoved),
            notify(dragging, "geometryMoved()"),
            notify(flicking, "geometryMoved()"),
            notify(contentY, "contentMoved()"),
            notify(originY, "geometryMoved()"),
            notify(count, "layoutMoved()"),
            notify(count, "visibleMoved()"),
            connect(list, &QQuickItem::heightChanged, this, &ChatScroller::visibleMoved),
            connect(list, meta->method(meta->indexOfSignal("movementStarted()")), this,
                    slotOf(this, "movementStarted()")),
        };
    });
}

void ChatScroller::bindState()
{
    follow(m_stateConnections, m_state.data(), [this](ChatViewState* state) {
        return Connections{
            connect(state, &ChatViewState::scrollToEndRequested, this, &ChatScroller::endRequested),
            connect(state, &ChatViewState::jumpRequested, this,
                    [this](int row, ChatViewState::Anchor anchor, double place, bool) {
                        jumpRequested(row, anchor, place);
                    }),
            connect(state, &ChatViewState::holdRequested, this, &ChatScroller::holdRequested),
            connect(state, &ChatViewState::releaseRequested, this, &ChatScroller::releaseRequested),
        };
    });
}

void ChatScroller::bindWindow(QQuickWindow* window)
{
    if (m_window == window)
        return;
    disconnect(m_frameConnection);
    m_frameConnection = {};
    m_window = window;
    watchFrames();
}

bool ChatScroller::framesWanted() const
{
    return m_carryOver || holding() || (m_placed && !m_buffered && !m_bufferPosted);
}

void ChatScroller::watchFrames()
{
    // Connected only while something waits for the end of a frame: a
    // settled list costs nothing per frame.
    const bool wanted = m_window && framesWanted();
    if (wanted == bool(m_frameConnection))
        return;
    if (wanted) {
        m_frameConnection = connect(m_window, &QQuickWindow::afterAnimating, this, &ChatScroller::frameDone);
    } else {
        disconnect(m_frameConnection);
        m_frameConnection = {};
    }
}

void ChatScroller::componentComplete()
{
    QQuickItem::componentComplete();
    // A chat opens at its end.
    endRequested();
}

void ChatScroller::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange)
        bindWindow(value.window);
    QQuickItem::itemChange(change, value);
}

// ---- the list ------------------------------------------------------------------------------------

double ChatScroller::number(Property p) const
{
    return m_properties[p].read(m_list).toDouble();
}

QQuickItem* ChatScroller::itemAt(int row) const
{
    QQuickItem* item = nullptr;
    m_methods[itemAtIndex].invoke(m_list, Qt::DirectConnection, Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
    return item;
}

QString ChatScroller::idAt(int row) const
{
    ChatWindowModel* window = m_state->window();
    return window->data(window->index(row), MessageListModel::IdRole).toString();
}

chatrules::ScrollRange ChatScroller::range() const
{
    const double origin = number(originY);
    const double view = m_list->height();
    return {origin - number(topMargin), origin + number(contentHeight) + number(bottomMargin) - view, view};
}

void ChatScroller::reportGeometry()
{
    // Until it is placed the list has no height: where it stands means nothing yet.
    if (!m_list || !m_state || !m_placed)
        return;
    const double margins = number(topMargin) + number(bottomMargin);
    m_state->reportGeometry(number(contentHeight) + margins, m_list->height(),
                            number(contentY) - number(originY) + number(topMargin),
                            m_properties[dragging].read(m_list).toBool() || m_properties[flicking].read(m_list).toBool());
}

void ChatScroller::visibleMoved()
{
    // Told once the frame is done: which rows are on screen decides only
    // the message map's current mark, which may follow a frame later.
    if (m_visiblePosted)
        return;
    m_visiblePosted = true;
    QMetaObject::invokeMethod(this, &ChatScroller::reportVisibleRows, Qt::QueuedConnection);
}

void ChatScroller::reportVisibleRows()
{
    m_visiblePosted = false;
    if (!m_list || !m_state || !m_placed)
        return;
    QStringList ids;
    const double top = number(contentY);
    const double bottom = top + m_list->height();
    const double x = m_list->width() / 2;
    const double gap = number(spacing);
    for (double y = top; y < bottom;) {
        int index = -1;
        m_methods[indexAt].invoke(m_list, Qt::DirectConnection, Q_RETURN_ARG(int, index), Q_ARG(qreal, x),
                                  Q_ARG(qreal, y + 1));
        QQuickItem* item = index >= 0 ? itemAt(index) : nullptr;
        if (!item) {
            y += visibleStep;
            continue;
        }
        ids.append(idAt(index));
        // The row holds y + 1, so its end lies past y.
        y = item->y() + item->height() + gap;
    }
    m_state->reportVisibleRows(ids);
}

// ---- what the state asks -------------------------------------------------------------------------

void ChatScroller::endRequested()
{
    // Carried out in the frame: by then the reader may have left the end.
    m_endWanted = true;
    polish();
}

void ChatScroller::jumpRequested(int row, ChatViewState::Anchor anchor, double place)
{
    if (!m_state)
        return;
    Hold jump;
    jump.kind = Hold::Kind::jump;
    jump.id = idAt(row);
    jump.aim = aimOf(anchor);
    jump.place = place;
    jump.settling = true;
    hold(jump);
    polish();
}

void ChatScroller::holdRequested(const QString& id)
{
    dropHold();
    if (!m_list || !m_state)
        return;
    // Where the message stands now, before the rows above it change.
    QQuickItem* item = itemAt(m_state->window()->rowOf(id));
    if (!item)
        return;
    Hold row;
    row.kind = Hold::Kind::row;
    row.id = id;
    row.below = item->y() + messageYOf(item) - number(contentY);
    hold(row);
}

void ChatScroller::releaseRequested()
{
    // Rows still settling in the next frame keep the row in place too.
    if (m_hold.kind == Hold::Kind::row && !m_hold.settling) {
        m_hold.settling = true;
        m_hold.quietFrames = 0;
        polish();
    }
}

// ---- what the list does --------------------------------------------------------------------------

void ChatScroller::geometryMoved()
{
    // Told in the frame, once: while the list lays out, its offset, origin
    // and content height change one at a time, and a report between them
    // would mistake a move for a resize or the other way round.
    m_geometryStale = true;
    polish();
}

void ChatScroller::contentMoved()
{
    geometryMoved();
    visibleMoved();
    if (!m_moving && holding())
        movedByOthers();
}

void ChatScroller::movedByOthers()
{
    // A jump gives way to whoever moved the list. A held row is kept where
    // that put it, while it is still laid out.
    QQuickItem* item = m_hold.kind == Hold::Kind::row ? itemAt(m_state->window()->rowOf(m_hold.id)) : nullptr;
    if (!item) {
        dropHold();
        return;
    }
    m_hold.below = item->y() + messageYOf(item) - number(contentY);
}

void ChatScroller::layoutMoved()
{
    if (m_hold.kind != Hold::Kind::none)
        polish();
}

void ChatScroller::movementStarted()
{
    // The reader took the list: nothing holds it any more.
    dropHold();
    if (m_state)
        m_state->userScrolled();
}

// ---- each frame ----------------------------------------------------------------------------------

void ChatScroller::updatePolish()
{
    if (!m_list || !m_state)
        return;
    if (holding() && ++m_passes > passesPerFrame) {
        m_carryOver = true;
        watchFrames();
        return;
    }
    {
        // The list moved by this is not moved by others.
        const QScopedValueRollback<bool> own(m_moving, true);
        moveList();
    }
    if (m_geometryStale) {
        m_geometryStale = false;
        reportGeometry();
    }
    watchFrames();
}

void ChatScroller::moveList()
{
    if (m_endWanted) {
        m_endWanted = false;
        const bool toEnd = number(count) > 0 && m_state->pinned();
        if (toEnd) {
            dropHold();
            m_methods[positionViewAtEnd].invoke(m_list, Qt::DirectConnection);
        }
        if (!m_placed) {
            // The list takes its height once it stands at its end: made whole
            // at first, it would build the rows at the top of the window,
            // which the scroll to the end throws away unseen.
            m_placed = true;
            emit placedChanged();
            if (toEnd)
                m_methods[positionViewAtEnd].invoke(m_list, Qt::DirectConnection);
            visibleMoved();
        }
    }
    if (m_hold.kind != Hold::Kind::none)
        applyHold();
}

void ChatScroller::applyHold()
{
    const int row = m_state->window()->rowOf(m_hold.id);
    if (row < 0)
        return;
    // Rows inserted or resized since the list last laid out must be in place
    // before the row's position means anything.
    m_methods[forceLayout].invoke(m_list, Qt::DirectConnection);
    QQuickItem* item = itemAt(row);
    if (!item) {
        const int mode = m_hold.kind == Hold::Kind::jump && m_hold.aim == chatrules::Aim::center ? viewCenter
                                                                                                 : viewBeginning;
        m_methods[positionViewAtIndex].invoke(m_list, Qt::DirectConnection, Q_ARG(int, row), Q_ARG(int, mode));
        item = itemAt(row);
        if (!item)
            return;
    }
    track(item);
    // The row lays out its parts now, so where its message starts is current.
    if (ChatListRow* listRow = ChatListRow::of(item))
        listRow->settle();
    const chatrules::RowSpot spot{item->y(), item->height(), messageYOf(item)};
    const double target = m_hold.kind == Hold::Kind::row ? chatrules::heldOffset(spot, m_hold.below, range())
                                                         : chatrules::jumpOffset(m_hold.aim, spot, m_hold.place, range());
    if (chatrules::needsMove(number(contentY), target)) {
        m_corrected = true;
        m_properties[contentY].write(m_list, target);
    }
}

void ChatScroller::track(QQuickItem* row)
{
    if (m_tracked == row)
        return;
    m_tracked = row;
    follow(m_trackConnections, row, [this](QQuickItem* item) {
        Connections made{
            connect(item, &QQuickItem::yChanged, this, &ChatScroller::layoutMoved),
            connect(item, &QQuickItem::heightChanged, this, &ChatScroller::layoutMoved),
        };
        if (const ChatListRow* listRow = ChatListRow::of(item))
            made.append(connect(listRow, &ChatListRow::messageYChanged, this, &ChatScroller::layoutMoved));
        return made;
    });
}

void ChatScroller::hold(const Hold& next)
{
    const bool was = holding();
    m_hold = next;
    m_passes = 0;
    m_tracked = nullptr;
    follow(m_trackConnections, static_cast<QQuickItem*>(nullptr), [](QQuickItem*) { return Connections{}; });
    if (holding() != was)
        emit holdingChanged();
    watchFrames();
}

void ChatScroller::dropHold()
{
    hold(Hold{});
}

void ChatScroller::frameDone()
{
    m_passes = 0;
    if (m_carryOver) {
        m_carryOver = false;
        polish();
    }
    if (m_hold.settling) {
        m_hold.quietFrames = m_corrected ? 0 : m_hold.quietFrames + 1;
        if (m_hold.quietFrames >= settleFrames)
            dropHold();
        else
            polish(); // looks again in the next frame
    }
    m_corrected = false;
    // Rows beyond the list's edges are built once the list has been drawn
    // twice (the first of those may come before the list is placed), between
    // frames rather than inside one.
    if (m_placed && !m_buffered && !m_bufferPosted) {
        if (++m_placedFrames >= 2) {
            m_bufferPosted = true;
            QMetaObject::invokeMethod(this, &ChatScroller::buffer, Qt::QueuedConnection);
        } else {
            polish(); // asks for that second frame
        }
    }
    watchFrames();
}

void ChatScroller::buffer()
{
    m_buffered = true;
    emit bufferedChanged();
}

} // namespace ostrel
