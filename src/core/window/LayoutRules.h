#pragma once
// LayoutRules: what the window's layouts ask while they lay out: wide or
// narrow, the pane set of the wide layout (its widths come from PaneStyle), the resizers' drags and
// keyboard steps, the narrow layout's drawer, the environment switcher's texts
// and the main view's own texts.
// The QML singleton `LayoutRules`; the rules themselves live in WideLayout
// and NarrowDrawer, which the tests reach directly.
//
// Stateless; made by the QML engine.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "window/WideLayout.h"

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

    // ---- the environment switcher above the rail ----
    // The environment's name beside the product's, only when there are
    // several to tell apart and one is active; empty otherwise.
    Q_INVOKABLE static QString switcherName(int environmentCount, bool hasActive, const QString& activeName);
    Q_INVOKABLE static QString switcherAccessibleName(bool hasActive, const QString& activeName);
    // Some environment other than the selected one needs the user; the
    // entries are the screens' {id, needsYou} maps.
    Q_INVOKABLE static bool unreadElsewhere(const QVariantList& environments, const QString& selectedId);

    // The clear-chat confirmation's title; "this agent" stands in for a missing name.
    Q_INVOKABLE static QString clearChatTitle(const QString& agentName);
    // What the chat pane says with no agent selected: choose one, or add the first.
    Q_INVOKABLE static QString noAgentHeading(bool hasAgents);
    Q_INVOKABLE static QString noAgentText(bool hasAgents);
    static QString reconnectingText();
    static QString clearChatMessage();
};

} // namespace ostrel
