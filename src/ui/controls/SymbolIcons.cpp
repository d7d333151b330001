/*
 * Turns a symbol name into a single-colour bitmap for QML. A request id is split into a symbol and
 * a colour, the symbol is looked up in a fixed table of embedded SVG files, the SVG is drawn on a
 * clear image, and the drawing is then flooded with the colour, so just its shape survives.
 * Nothing is cached or written between requests, so calls don't depend on one another. A name or
 * colour that can't be used still gives a picture, clear or black, and not an error.
 */
#include "SymbolIcons.h"

#include <array>
#include <utility>

#include <QColor>
#include <QPainter>
#include <QSvgRenderer>

namespace ostrel {

namespace {

// Each row pairs the name a view asks for with a file name below the resource folder added in
// resourceFor(). Several names may share one file, as "crown" and "crown.fill" do, so a file can't
// be turned back into one name. The literals decay to plain character pointers, which gives the
// rows one type, and the array takes its length from them: a new row needs no count changed. Being
// constexpr, it can be read from any thread without a lock.
constexpr std::array table{
    std::pair{"arrow.counterclockwise", "view-refresh-symbolic.svg"},
    std::pair{"arrow.up", "go-up-symbolic.svg"},
    std::pair{"arrow.up.circle", "software-update-available-symbolic.svg"},
    std::pair{"arrow.down", "go-down-symbolic.svg"},
    std::pair{"paperclip", "mail-attachment-symbolic.svg"},
    std::pair{"arrow.up.right.square", "insert-link-symbolic.svg"},
    std::pair{"arrow.uturn.forward", "mail-forward-symbolic.svg"},
    std::pair{"arrowshape.turn.up.left", "mail-reply-sender-symbolic.svg"},
    std::pair{"bubble.left", "chat-message-new-symbolic.svg"},
    std::pair{"checkmark", "object-select-symbolic.svg"},
    std::pair{"checkmark.circle", "emblem-default-symbolic.svg"},
    std::pair{"chevron.down", "pan-down-symbolic.svg"},
    std::pair{"chevron.right", "pan-end-symbolic.svg"},
    std::pair{"chevron.up", "pan-up-symbolic.svg"},
    std::pair{"clock", "alarm-symbolic.svg"},
    std::pair{"arrow.clockwise", "view-refresh-symbolic.svg"},
    std::pair{"chevron.up.chevron.down", "pan-down-symbolic.svg"},
    std::pair{"circle.dashed", "circle-dashed-symbolic.svg"},
    std::pair{"clock.arrow.circlepath", "document-open-recent-symbolic.svg"},
    std::pair{"crown", "starred-symbolic.svg"},
    std::pair{"crown.fill", "starred-symbolic.svg"},
    std::pair{"desktopcomputer", "computer-symbolic.svg"},
    std::pair{"doc.on.clipboard", "edit-paste-symbolic.svg"},
    std::pair{"doc.text", "text-x-generic-symbolic.svg"},
    std::pair{"exclamationmark.circle", "emblem-important-symbolic.svg"},
    std::pair{"folder", "folder-symbolic.svg"},
    std::pair{"gauge.medium", "power-profile-balanced-symbolic.svg"},
    std::pair{"gearshape", "emblem-system-symbolic.svg"},
    std::pair{"line.3.horizontal", "open-menu-symbolic.svg"},
    std::pair{"magnifyingglass", "system-search-symbolic.svg"},
    std::pair{"network", "network-workgroup-symbolic.svg"},
    std::pair{"pause.fill", "media-playback-pause-symbolic.svg"},
    std::pair{"pencil", "document-edit-symbolic.svg"},
    std::pair{"photo.on.rectangle", "insert-image-symbolic.svg"},
    std::pair{"play.fill", "media-playback-start-symbolic.svg"},
    std::pair{"plus", "list-add-symbolic.svg"},
    std::pair{"minus.circle", "list-remove-symbolic.svg"},
    std::pair{"scroll", "text-x-generic-symbolic.svg"},
    std::pair{"server.rack", "network-server-symbolic.svg"},
    std::pair{"sidebar.left", "sidebar-show-symbolic.svg"},
    std::pair{"sidebar.right", "sidebar-show-right-symbolic.svg"},
    std::pair{"slider.horizontal.3", "preferences-system-symbolic.svg"},
    std::pair{"square.on.square", "edit-copy-symbolic.svg"},
    std::pair{"stop.fill", "media-playback-stop-symbolic.svg"},
    std::pair{"text.page.slash", "action-unavailable-symbolic.svg"},
    std::pair{"text.quote", "format-indent-more-symbolic.svg"},
    std::pair{"trash", "user-trash-symbolic.svg"},
    std::pair{"xmark", "window-close-symbolic.svg"},
    std::pair{"ellipsis", "view-more-symbolic.svg"},
    std::pair{"hand.raised", "dialog-warning-symbolic.svg"},
    std::pair{"questionmark.bubble", "help-faq-symbolic.svg"},
    std::pair{"key", "dialog-password-symbolic.svg"},
    std::pair{"xmark.circle", "process-stop-symbolic.svg"},
    std::pair{"checkmark.square.fill", "checkbox-checked-symbolic.svg"},
    std::pair{"square", "square-symbolic.svg"},
    std::pair{"largecircle.fill.circle", "radio-checked-symbolic.svg"},
    std::pair{"circle", "circle-symbolic.svg"},
    std::pair{"eye", "view-reveal-symbolic.svg"},
    std::pair{"eye.slash", "view-conceal-symbolic.svg"},
    std::pair{"arrow.down.right.and.arrow.up.left", "zoom-fit-best-symbolic.svg"},
    std::pair{"arrow.up.left.and.arrow.down.right", "zoom-original-symbolic.svg"},
    std::pair{"chevron.left", "pan-start-symbolic.svg"},
    std::pair{"doc.on.doc", "edit-copy-symbolic.svg"},
    std::pair{"link", "insert-link-symbolic.svg"},
    std::pair{"photo", "image-x-generic-symbolic.svg"},
    std::pair{"safari", "web-browser-symbolic.svg"},
    std::pair{"square.and.arrow.down", "document-save-symbolic.svg"},
    std::pair{"paintpalette", "preferences-desktop-appearance-symbolic.svg"},
    std::pair{"bell", "preferences-system-notifications-symbolic.svg"},
    std::pair{"keyboard", "input-keyboard-symbolic.svg"},
    std::pair{"heart.text.square", "emblem-favorite-symbolic.svg"},
    std::pair{"gauge.with.needle", "power-profile-performance-symbolic.svg"},
    std::pair{"internaldrive", "drive-harddisk-symbolic.svg"},
    std::pair{"square.stack.3d.up", "view-app-grid-symbolic.svg"},
    std::pair{"iphone", "phone-symbolic.svg"},
    std::pair{"ipad", "tablet-symbolic.svg"},
    std::pair{"arrow.down.circle", "folder-download-symbolic.svg"},
    std::pair{"xmark.circle.fill", "edit-clear-symbolic.svg"},
    std::pair{"lock", "changes-prevent-symbolic.svg"},
    std::pair{"minus", "list-remove-symbolic.svg"},
    std::pair{"sun.max", "weather-clear-symbolic.svg"},
    std::pair{"moon", "weather-clear-night-symbolic.svg"},
    std::pair{"circle.lefthalf.filled", "circle-half-symbolic.svg"},
};

} // namespace

// The Image type makes the engine ask through requestImage() and not for a pixmap or a texture. A
// QImage can be painted outside the main thread.
SymbolIcons::SymbolIcons()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

// Walks the table from the top and takes the first exact, case-sensitive match, so a second row
// with the same name would have no effect. For example "checkmark" gives
// ":/ostrel/symbols/object-select-symbolic.svg".
QString SymbolIcons::resourceFor(const QString& symbol)
{
    for (const auto& [name, file] : table) {
        if (symbol == QLatin1StringView(name))
            return QStringLiteral(":/ostrel/symbols/") + QLatin1StringView(file);
    }
    // For an unmapped name the empty path fails to load in requestImage(), which then hands back a
    // clear picture.
    return {};
}

// Builds a fresh list on each call, in table order.
QStringList SymbolIcons::symbols()
{
    QStringList out;
    for (const auto& entry : table)
        out.append(QLatin1StringView(entry.first));
    return out;
}

// Runs without touching any member, so calls on different threads don't disturb each other. The
// returned image has the size reported through `size`, whether or not the symbol could be drawn.
QImage SymbolIcons::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // The last slash parts the two halves: "checkmark.circle/ff0000" splits at 16 into
    // "checkmark.circle" and "ff0000". An id without a slash is all symbol and is drawn in black.
    const qsizetype slash = id.lastIndexOf(u'/');
    const QString symbol = slash < 0 ? id : id.left(slash);
    // The '#' is left out of the id, since in a URL it would begin the fragment, and is put back
    // here for QColor to read the digits as hex. With eight digits the first two are the alpha.
    const QColor colour = slash < 0 ? QColor(Qt::black) : QColor(u'#' + id.mid(slash + 1));

    // An unset size and one with a zero side both fall back to 16 by 16, so a request for 24 by 0
    // also gives 16 by 16.
    const QSize side = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(16, 16);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. The recolouring below goes by the alpha already
    // there, so leftovers would show up as coloured specks.
    image.fill(Qt::transparent);
    if (size)
        *size = side;

    QSvgRenderer renderer(resourceFor(symbol));
    // A clear image keeps its place in the layout, where a null one would make the QML image
    // report an error.
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a target rectangle the drawing is fitted to the whole image, so a request that isn't
    // square stretches the symbol.
    renderer.render(&painter);
    // Keep the symbol's shape and paint it in the one colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the colour by the alpha already drawn: an edge pixel covered by half,
    // filled with a half-transparent colour, ends at a quarter. The SVG's own colours are lost,
    // and a colour that didn't parse becomes black.
    painter.fillRect(image.rect(), colour.isValid() ? colour : QColor(Qt::black));
    return image;
}

} // namespace ostrel
