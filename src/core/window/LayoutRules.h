#pragma once
// LayoutRules: what the window's layouts ask while they lay out: wide or
// narrow, the pane set of the wide layout (its widths come from PaneStyle), the resizers' drags and
// keyboard steps, the narrow layout's drawer, and the main view's own texts.
// The QML singleton `LayoutRules`; the rules themselves live in WideLayout
// and NarrowDrawer, which the tests reach directly.
//
// Stateless; made by the QML engine.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "shell/AgentRailState.h"
#include "window/WideLayout.h"
#include "store/OstrelStore.h"

namespace ostrel {

class LayoutRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString reconnectingText READ reconnectingText CONSTANT)
    Q_PROPERTY(QString clearChatMessage READ clearChatMessage CONSTANT)

public:
    // Which panes the wide layout shows.
    enum class Panes { Both, Chat, Workspace };
    Q_ENUM(Panes)

    using QObject::QObject;

    // Hiding the chat takes the rail with it.
    Q_INVOKABLE static ostrel::LayoutRules::Panes panes(bool chatHidden, bool workspaceHidden);
    Q_INVOKABLE static bool isWide(double fullWidth) { return WideLayout::isWide(fullWidth); }
    Q_INVOKABLE static double draggedRail(double start, double dx) { return WideLayout::draggedRail(start, dx); }
    Q_INVOKABLE static double steppedRail(double laidOut, bool up) { return WideLayout::steppedRail(laidOut, up); }
    Q_INVOKABLE static double draggedChat(double start, double dx) { return WideLayout::draggedChat(start, dx); }
    Q_INVOKABLE static double steppedChat(double laidOut, bool up) { return WideLayout::steppedChat(laidOut, up); }
    Q_INVOKABLE static QString widthText(double laidOut) { return WideLayout::widthText(laidOut); }

    Q_INVOKABLE static double drawerWidth(double layoutWidth);
    Q_INVOKABLE static bool drawerDragStarts(double dx, double dy);
    Q_INVOKABLE static double drawerRevealed(double drawerWidth, double dx);
    Q_INVOKABLE static bool drawerStaysOpen(double drawerWidth, double dx, double velocity);
    // `dragging` false ignores `revealed`.
    Q_INVOKABLE static double drawerOffset(double drawerWidth, bool open, bool dragging, double revealed);
    Q_INVOKABLE static double drawerProgress(double drawerWidth, bool open, bool dragging, double revealed);

    // The connection banner shows while the store has lost its server.
    Q_INVOKABLE static bool showsReconnecting(ostrel::OstrelStore::Status status)
    {
        return status == OstrelStore::Status::offline;
    }

    // The environment switcher's texts and unread dot (see AgentRailState).
    Q_INVOKABLE static QString switcherName(int count, bool hasActive, const QString& activeName)
    {
        return AgentRailState::switcherName(count, hasActive, activeName);
    }
    Q_INVOKABLE static QString switcherAccessibleName(bool hasActive, const QString& activeName)
    {
        return AgentRailState::switcherAccessibleName(hasActive, activeName);
    }
    Q_INVOKABLE static bool unreadElsewhere(const QVariantList& environments, const QString& selectedId)
    {
        return AgentRailState::unreadElsewhere(environments, selectedId);
    }

    // The clear-chat confirmation's title; "this agent" stands in for a missing name.
    Q_INVOKABLE static QString clearChatTitle(const QString& agentName);
    // What the chat pane says with no agent selected: choose one, or add the first.
    Q_INVOKABLE static QString noAgentHeading(bool hasAgents);
    Q_INVOKABLE static QString noAgentText(bool hasAgents);
    static QString reconnectingText();
    static QString clearChatMessage();
};

} // namespace ostrel
