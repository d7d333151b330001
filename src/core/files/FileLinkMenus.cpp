/*
 * Builds the menus for file and picture links as lists of plain items, without reading a file or
 * keeping any state. Small factories make the header, separator, disabled and action rows, and the
 * menu functions join them according to what the caller has already found out. Long titles go
 * through one shortening routine that cuts between user-perceived characters. Item::toVariant
 * gives the view what it draws but leaves the action out, so a chosen row has to be matched to its
 * item by its position in the list.
 */
#include "files/FileLinkMenus.h"

#include <QDir>
#include <QTextBoundaryFinder>

namespace ostrel::filelinkmenus {

namespace {

// Character boundaries (user-perceived) of `text`, starting with 0.
QList<qsizetype> boundaries(const QString& text)
{
    // The list begins with 0 and ends with the text's length, so it holds one entry more than
    // there are characters; an empty text gives just the 0.
    QList<qsizetype> out{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at;
    while ((at = finder.toNextBoundary()) != -1) {
        if (at > 0)
            out.append(at);
    }
    return out;
}

// Cuts the middle out of a text of `over` or more characters. `head` and `tail` must not be larger
// than `over`, or the indexes into the boundaries leave the list.
QString shortened(const QString& text, qsizetype over, qsizetype head, qsizetype tail)
{
    const QList<qsizetype> b = boundaries(text);
    const qsizetype count = b.size() - 1;
    if (count < over)
        return text;
    // With 57, 27 and 28, a path of 57 characters becomes 27 + 1 + 28 = 56, while one of 56
    // characters comes back whole.
    return text.left(b[head]) + QChar(0x2026) + text.mid(b[count - tail]);
}

Item header(const QString& title)
{
    return Item{Item::Type::header, title, {}, false, Action::none};
}

Item separatorItem()
{
    return Item{Item::Type::separator, {}, {}, false, Action::none};
}

Item disabled(const QString& title)
{
    return Item{Item::Type::item, title, {}, false, Action::none};
}

Item copyPathItem()
{
    return Item{Item::Type::item, QStringLiteral("Copy Path"), QStringLiteral("doc.on.doc"), true, Action::copyPath};
}

Item openItem(bool directory)
{
    return directory ? Item{Item::Type::item, QStringLiteral("Open Folder"), QStringLiteral("folder"), true, Action::open}
                     : Item{Item::Type::item, QStringLiteral("Open"), QStringLiteral("arrow.up.right.square"), true,
                            Action::open};
}

Item revealItem()
{
    return Item{Item::Type::item, QStringLiteral("Show in Folder"), QStringLiteral("folder"), true, Action::reveal};
}

} // namespace

QVariantMap Item::toVariant() const
{
    // Indexed by the value of Item::Type, so the names must stay in the order of that enum.
    static const char* types[] = {"header", "item", "separator"};
    return {
        {QStringLiteral("type"), QString::fromLatin1(types[int(type)])},
        {QStringLiteral("title"), title},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("enabled"), enabled},
    };
}

QString shortenedPath(const QString& path)
{
    return shortened(path, 57, 27, 28);
}

QString shortenedSentence(const QString& sentence)
{
    return shortened(sentence, 81, 39, 40);
}

QString abbreviated(const QString& path, const QString& home)
{
    const QString h = QDir::cleanPath(home);
    if (path == h)
        return QStringLiteral("~");
    // The closing slash keeps a home of "/home/ann" from matching "/home/anna/x". A home of "/"
    // already ends in one; a second would match no ordinary path.
    const QString prefix = h == u"/" ? h : h + u'/';
    if (path.startsWith(prefix))
        return QStringLiteral("~/") + path.mid(prefix.size());
    return path;
}

QString copiedPath(const QString& clicked, const std::optional<filelinks::Resolved>& found)
{
    return found ? found->path : clicked;
}

QList<Item> localMenu(const QString& clicked, const std::optional<filelinks::Resolved>& found, bool lookedUp,
                      const QString& environmentName, const QString& home)
{
    const QString shown = shortenedPath(abbreviated(found ? found->path : clicked, home));
    QList<Item> items;
    if (lookedUp) {
        items.append(header(shown));
        // `found` can be set and still say the file is absent; its path then serves for the header
        // only.
        if (found && found->exists) {
            items.append(openItem(found->isDirectory));
            items.append(revealItem());
        } else {
            items.append(disabled(QStringLiteral("File not found on this computer")));
        }
    } else {
        items.append(header(QStringLiteral("On ") + environmentName));
        items.append(disabled(shown));
    }
    // Copying the path needs no file, so it is offered in every case above.
    items.append(separatorItem());
    items.append(copyPathItem());
    return items;
}

QList<Item> workspaceMenu(const QString& path, std::optional<RelativeFilesKind> kind)
{
    QList<Item> items{header(shortenedPath(path))};
    if (!kind) {
        items.append(disabled(QStringLiteral("File not found in the Workspace")));
    } else {
        items.append(openItem(*kind == RelativeFilesKind::directory));
        items.append(revealItem());
    }
    items.append(separatorItem());
    items.append(copyPathItem());
    return items;
}

QList<Item> pictureMenu(const PreviewImage::Source& source)
{
    QList<Item> items{{Item::Type::item, QStringLiteral("Preview"), QStringLiteral("eye"), true, Action::preview}};
    if (std::holds_alternative<PreviewImage::File>(source)) {
        items.append(openItem(false));
        items.append(revealItem());
        items.append({Item::Type::item, QStringLiteral("Copy Path"), QStringLiteral("link"), true, Action::copyPath});
    } else if (std::holds_alternative<PreviewImage::Remote>(source)) {
        // Web pictures reuse the open and copyPath actions under other titles, so whoever runs the
        // action must look at the picture's source to know what to open or copy.
        items.append({Item::Type::item, QStringLiteral("Open in Browser"), QStringLiteral("safari"), true, Action::open});
        items.append(
            {Item::Type::item, QStringLiteral("Copy Image Address"), QStringLiteral("link"), true, Action::copyPath});
    }
    return items;
}

std::optional<QString> pictureAddress(const PreviewImage::Source& source)
{
    if (const auto* file = std::get_if<PreviewImage::File>(&source))
        return file->url.toLocalFile();
    if (const auto* remote = std::get_if<PreviewImage::Remote>(&source))
        return remote->url.toString(QUrl::FullyEncoded);
    return std::nullopt;
}

QList<Item> errorMenu(const QString& sentence)
{
    return {disabled(shortenedSentence(sentence))};
}

} // namespace ostrel::filelinkmenus
