#include "controls/OwnFileDialog.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QWindow>

namespace ostrel {

namespace {

// The class of the popup Qt makes for its own file dialog, and of the path
// field in its header. Found by name: neither is public API, and neither are
// the dialog, its palette or its field, whose properties are therefore read
// and written by name too. Only Qt's internal dialog is reached so; what it
// shows of ours goes through the theme.
constexpr auto implementationClass = "QQuickFileDialogImpl";
constexpr auto pathFieldClass = "QQuickFolderBreadcrumbBar";

QObject* paletteOf(QObject* object)
{
    return object ? object->property("palette").value<QObject*>() : nullptr;
}

QQuickItem* findItem(QQuickItem* item, const char* className)
{
    if (!item)
        return nullptr;
    if (item->inherits(className))
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, className))
            return found;
    }
    return nullptr;
}

} // namespace

OwnFileDialog::OwnFileDialog(QObject* parent) : QObject(parent) {}

QUrl OwnFileDialog::startFolder(const QUrl& wanted)
{
    if (wanted.isLocalFile() && QFileInfo(wanted.toLocalFile()).isDir())
        return wanted;
    return QUrl::fromLocalFile(QDir::homePath());
}

void OwnFileDialog::setDialog(QObject* dialog)
{
    if (m_dialog == dialog)
        return;
    disconnect(m_dialogShown);
    m_dialog = dialog;
    if (dialog && dialog->metaObject()->indexOfSignal("visibleChanged()") >= 0)
        m_dialogShown = connect(dialog, SIGNAL(visibleChanged()), this, SLOT(restyle()));
    emit dialogChanged();
}

void OwnFileDialog::setTheme(Themed* theme)
{
    if (m_theme == theme)
        return;
    disconnect(m_themeChanged);
    m_theme = theme;
    if (theme)
        m_themeChanged = connect(theme, &Themed::paletteChanged, this, &OwnFileDialog::restyle);
    emit themeChanged();
    restyle();
}

QObject* OwnFileDialog::shownImplementation() const
{
    if (!m_dialog || !m_dialog->property("visible").toBool())
        return nullptr;
    auto* window = m_dialog->property("parentWindow").value<QWindow*>();
    if (!window)
        return nullptr;
    // Qt hands its dialog to the window when it shows it; one file dialog
    // is open at a time.
    const QList<QObject*> children = window->children();
    for (QObject* child : children) {
        if (child->inherits(implementationClass) && child->property("visible").toBool())
            return child;
    }
    return nullptr;
}

void OwnFileDialog::restyle()
{
    QObject* shown = shownImplementation();
    if (!shown || !m_theme)
        return;
    const Palette& colours = m_theme->palette();
    // The chosen row is drawn on the window's light colour, tinted with the
    // highlight: its text is the theme's ink, not the text drawn on the accent.
    if (QObject* palette = paletteOf(shown))
        palette->setProperty("highlightedText", colours.ink);
    auto* header = shown->property("header").value<QQuickItem*>();
    if (QQuickItem* pathField = findItem(header, pathFieldClass)) {
        if (auto* field = pathField->property("background").value<QQuickItem*>())
            field->setProperty("color", colours.surface);
    }
}

} // namespace ostrel
