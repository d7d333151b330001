#pragma once
// WindowLayout: how one window lays out its panes: the pane widths and which
// panes are hidden (kept in the app's preferences), the rail drawer, the
// narrow layout's pane, the Workspace's side panel, and the facts the main
// view measures (wide or narrow, its width, the room the keyboard takes at
// the bottom).
//
// Owned by the window's AppUI (`ui.layout`) and dropped with it, so only the
// two widths and the two hidden flags survive an environment switch: they are
// written to the preferences on every write and read back by the next
// layout. Main thread only. Every property notifies only when its value
// really changes.

#include <memory>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "settings/Defaults.h"

namespace ostrel {

class WindowLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each window's AppUI owns its layout.")
    // Panel and NarrowView share no key names, but QML reaches them scoped:
    // WindowLayout.Panel.None.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

public:
    enum class Panel { None, History, Logs };
    Q_ENUM(Panel)
    enum class NarrowView { Chat, Workspace };
    Q_ENUM(NarrowView)

    static constexpr auto chatWidthKey = "ostrel.chatWidth";
    static constexpr auto railWidthKey = "ostrel.railWidth";
    static constexpr auto chatHiddenKey = "ostrel.chatHidden";
    static constexpr auto workspaceHiddenKey = "ostrel.workspaceHidden";
    static constexpr double defaultChatWidth = 400;
    static constexpr double defaultRailWidth = 208;

private:
    Q_PROPERTY(Panel panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(bool railOpen READ railOpen WRITE setRailOpen NOTIFY railOpenChanged)
    Q_PROPERTY(double chatWidth READ chatWidth WRITE setChatWidth NOTIFY chatWidthChanged)
    Q_PROPERTY(double railWidth READ railWidth WRITE setRailWidth NOTIFY railWidthChanged)
    Q_PROPERTY(NarrowView narrowView READ narrowView WRITE setNarrowView NOTIFY narrowViewChanged)
    Q_PROPERTY(bool chatHidden READ chatHidden WRITE setChatHidden NOTIFY chatHiddenChanged)
    Q_PROPERTY(bool workspaceHidden READ workspaceHidden WRITE setWorkspaceHidden NOTIFY workspaceHiddenChanged)
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged)

public:
    // Reads the stored widths and hidden flags from `defaults`, which outlive
    // this object; without any, keeps them in memory.
    explicit WindowLayout(Defaults* defaults, QObject* parent = nullptr);
    ~WindowLayout() override;

    // Keeps the layout in `defaults` from now on and reads it from there.
    void keepIn(Defaults& defaults);

    Panel panel() const { return m_panel; }
    void setPanel(Panel panel);
    bool railOpen() const { return m_railOpen; }
    void setRailOpen(bool open);
    double chatWidth() const { return m_chatWidth; }
    void setChatWidth(double width);
    double railWidth() const { return m_railWidth; }
    void setRailWidth(double width);
    NarrowView narrowView() const { return m_narrowView; }
    void setNarrowView(NarrowView view);
    bool chatHidden() const { return m_chatHidden; }
    void setChatHidden(bool hidden);
    bool workspaceHidden() const { return m_workspaceHidden; }
    void setWorkspaceHidden(bool hidden);
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    qreal bottomInset() const { return m_bottomInset; }
    void setBottomInset(qreal inset);

    // Brings a pane forward: the narrow layout's pane, with the rail drawer
    // closed and the pane unhidden in the wide one.
    Q_INVOKABLE void showPane(ostrel::WindowLayout::NarrowView view);
    // Opens a side panel, and the Workspace with it when only the chat shows.
    void showPanel(Panel panel);

    // The raw text of a narrow view: "Chat" or "Workspace".
    static QString narrowViewText(NarrowView view);
    // The raw text of a panel: "history" or "logs"; empty for none.
    static QString panelText(Panel panel);

signals:
    void panelChanged();
    void railOpenChanged();
    void chatWidthChanged();
    void railWidthChanged();
    void narrowViewChanged();
    void chatHiddenChanged();
    void workspaceHiddenChanged();
    void wideChanged();
    void widthChanged();
    void bottomInsetChanged();

private:
    void read(Defaults& defaults);

    // The layout's own preferences while nobody gave any.
    std::unique_ptr<Defaults> m_ownDefaults;
    Defaults* m_defaults = nullptr;

    Panel m_panel = Panel::None;
    bool m_railOpen = false;
    double m_chatWidth = defaultChatWidth;
    double m_railWidth = defaultRailWidth;
    NarrowView m_narrowView = NarrowView::Chat;
    bool m_chatHidden = false;
    bool m_workspaceHidden = false;
    bool m_wide = false;
    qreal m_width = 0;
    qreal m_bottomInset = 0;
};

} // namespace ostrel
