/*
 * Holds one window's pane state and mirrors four of its values, the two widths and the two hidden
 * flags, into a preferences store. read() fills those four from the store it is given, at
 * construction and again when keepIn() switches stores, and leaves m_defaults pointing at it.
 * Setters compare, store and notify through assign(); the four kept ones then write to m_defaults,
 * which is why it must be set before any setter runs. showPane() and showPanel() work through the
 * setters, so what they unhide is stored too.
 */
#include "window/WindowLayout.h"

namespace ostrel {

namespace {

// Stores the value and notifies when it differs. Doubles compare as doubles,
// so a NaN always counts as a change.
template <class T, class Signal>
bool assign(WindowLayout* layout, T& field, const T& value, Signal signal)
{
    if (field == value)
        return false;
    // Stored before the signal goes out, so a handler that reads the property gets the new value,
    // and one that writes the same value back stops at the comparison above.
    field = value;
    emit(layout->*signal)();
    return true;
}

} // namespace

WindowLayout::WindowLayout(Defaults* defaults, QObject* parent) : QObject(parent)
{
    // m_defaults is never null after this, so the setters can write to it without a check.
    if (!defaults) {
        m_ownDefaults = std::make_unique<Defaults>(QString());
        defaults = m_ownDefaults.get();
    }
    read(*defaults);
}

WindowLayout::~WindowLayout() = default;

void WindowLayout::keepIn(Defaults& defaults)
{
    if (&defaults == m_defaults)
        return;
    // The pointer moves to the new store before the old own one is destroyed. All four fields are
    // also replaced before the first signal, so no handler sees a mix of old and new values.
    read(defaults);
    m_ownDefaults.reset();
    emit chatWidthChanged();
    emit railWidthChanged();
    emit chatHiddenChanged();
    emit workspaceHiddenChanged();
}

void WindowLayout::read(Defaults& defaults)
{
    m_defaults = &defaults;
    // Each key falls back by itself: with only a rail width of 250 stored, the chat width becomes
    // 400, the rail 250, and both panes are shown.
    m_chatWidth = defaults.get<double>(QString::fromLatin1(chatWidthKey)).value_or(defaultChatWidth);
    m_railWidth = defaults.get<double>(QString::fromLatin1(railWidthKey)).value_or(defaultRailWidth);
    m_chatHidden = defaults.get<bool>(QString::fromLatin1(chatHiddenKey)).value_or(false);
    m_workspaceHidden = defaults.get<bool>(QString::fromLatin1(workspaceHiddenKey)).value_or(false);
}

void WindowLayout::setPanel(Panel panel) { assign(this, m_panel, panel, &WindowLayout::panelChanged); }
void WindowLayout::setRailOpen(bool open) { assign(this, m_railOpen, open, &WindowLayout::railOpenChanged); }
void WindowLayout::setNarrowView(NarrowView view)
{
    assign(this, m_narrowView, view, &WindowLayout::narrowViewChanged);
}
void WindowLayout::setWide(bool wide) { assign(this, m_wide, wide, &WindowLayout::wideChanged); }
void WindowLayout::setWidth(qreal width) { assign(this, m_width, width, &WindowLayout::widthChanged); }
void WindowLayout::setBottomInset(qreal inset)
{
    assign(this, m_bottomInset, inset, &WindowLayout::bottomInsetChanged);
}

// The layout keys are written on every write, equal or not, so the value a
// window last set is what the next window reads.
void WindowLayout::setChatWidth(double width)
{
    assign(this, m_chatWidth, width, &WindowLayout::chatWidthChanged);
    m_defaults->set(QString::fromLatin1(chatWidthKey), width);
}

void WindowLayout::setRailWidth(double width)
{
    assign(this, m_railWidth, width, &WindowLayout::railWidthChanged);
    m_defaults->set(QString::fromLatin1(railWidthKey), width);
}

void WindowLayout::setChatHidden(bool hidden)
{
    assign(this, m_chatHidden, hidden, &WindowLayout::chatHiddenChanged);
    m_defaults->set(QString::fromLatin1(chatHiddenKey), hidden);
}

void WindowLayout::setWorkspaceHidden(bool hidden)
{
    assign(this, m_workspaceHidden, hidden, &WindowLayout::workspaceHiddenChanged);
    m_defaults->set(QString::fromLatin1(workspaceHiddenKey), hidden);
}

void WindowLayout::showPane(NarrowView view)
{
    setNarrowView(view);
    setRailOpen(false);
    if (view == NarrowView::Workspace) {
        // Only the pair "chat shown, Workspace hidden" is changed here. When the chat is hidden
        // too, both flags stay as they are.
        if (!m_chatHidden && m_workspaceHidden)
            setWorkspaceHidden(false);
    } else if (m_chatHidden) {
        setChatHidden(false);
    }
}

void WindowLayout::showPanel(Panel panel)
{
    setPanel(panel);
    if (!m_chatHidden && m_workspaceHidden)
        setWorkspaceHidden(false);
}

QString WindowLayout::narrowViewText(NarrowView view)
{
    return view == NarrowView::Workspace ? QStringLiteral("Workspace") : QStringLiteral("Chat");
}

QString WindowLayout::panelText(Panel panel)
{
    switch (panel) {
    case Panel::History:
        return QStringLiteral("history");
    case Panel::Logs:
        return QStringLiteral("logs");
    case Panel::None:
        break;
    }
    return {};
}

} // namespace ostrel
