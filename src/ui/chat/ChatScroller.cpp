#include "chat/ChatScroller.h"

#include <QQuickWindow>
#include <QScopedValueRollback>

#include "common/Following.h"
#include "store/MessageListModel.h"

namespace ostrel {

namespace {

// A jump, or a held row let go, is kept until this many frames in a row
// needed no correction: rows laid out a frame late still find it in place.
constexpr int settleFrames = 3;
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
            notify(originY, "layoutMoved()"),
            notify(count, "layoutMoved()"),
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
    m_window = window;
    if (window)
        m_frameConnection = connect(window, &QQuickWindow::afterAnimating, this, &ChatScroller::frameDone);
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
    if (m_moving) {
        m_geometryStale = true;
        return;
    }
    const double margins = number(topMargin) + number(bottomMargin);
    m_state->reportGeometry(number(contentHeight) + margins, m_list->height(),
                            number(contentY) - number(originY) + number(topMargin),
                            m_properties[dragging].read(m_list).toBool() || m_properties[flicking].read(m_list).toBool());
}

void ChatScroller::reportVisibleRows()
{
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
    row.below = item->y() + item->property("messageY").toDouble() - number(contentY);
    hold(row);
}

void ChatScroller::releaseRequested()
{
    // Rows still settling in the next frames keep the row in place too.
    if (m_hold.kind == Hold::Kind::row && !m_hold.settling) {
        m_hold.settling = true;
        m_hold.quietFrames = 0;
        polish();
    }
}

// ---- what the list does --------------------------------------------------------------------------

void ChatScroller::geometryMoved()
{
    reportGeometry();
    if (m_hold.kind != Hold::Kind::none)
        polish();
}

void ChatScroller::contentMoved()
{
    reportGeometry();
    m_visibleStale = true;
    polish();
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
    m_hold.below = item->y() + item->property("messageY").toDouble() - number(contentY);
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
    if (++m_passes > passesPerFrame) {
        m_carryOver = true;
        return;
    }
    {
        // What the list reports while this moves it is only a step on the
        // way: the state hears where it ends up.
        const QScopedValueRollback<bool> own(m_moving, true);
        moveList();
    }
    if (m_geometryStale) {
        m_geometryStale = false;
        reportGeometry();
    }
    if (m_visibleStale) {
        m_visibleStale = false;
        reportVisibleRows();
    }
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
        }
    }
    if (m_hold.kind != Hold::Kind::none)
        applyHold();
    if (m_bufferNext) {
        m_bufferNext = false;
        m_buffered = true;
        emit bufferedChanged();
    }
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
    if (item->metaObject()->indexOfMethod("settle()") >= 0)
        QMetaObject::invokeMethod(item, "settle", Qt::DirectConnection);
    const chatrules::RowSpot spot{item->y(), item->height(), item->property("messageY").toDouble()};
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
        const QMetaObject* meta = item->metaObject();
        const int messageY = meta->indexOfProperty("messageY");
        if (messageY >= 0)
            made.append(connect(item, meta->property(messageY).notifySignal(), this, slotOf(this, "layoutMoved()")));
        return made;
    });
}

void ChatScroller::hold(const Hold& next)
{
    const bool was = holding();
    m_hold = next;
    m_tracked = nullptr;
    follow(m_trackConnections, static_cast<QQuickItem*>(nullptr), [](QQuickItem*) { return Connections{}; });
    if (holding() != was)
        emit holdingChanged();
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
    // Rows beyond the list's edges are built from the frame after its first
    // drawn one: the frame now beginning may still be the first to show it.
    if (m_placed && !m_buffered && !m_bufferNext) {
        if (++m_placedFrames >= 2)
            m_bufferNext = true;
        polish();
    }
}

} // namespace ostrel
