#pragma once
// The small menus a click on a file link shows: for a file on this computer,
// for a Workspace file the server looks up, and for a failure; and the menu
// of a picture shown in a message. Each item is plain data the view draws;
// `action` says what choosing it does.
//
// Pure functions, any thread.

#include <optional>

#include <QList>
#include <QString>
#include <QVariantMap>

#include "model/PreviewImage.h"
#include "model/RelativeFilesTypes.h"
#include "files/FileLinks.h"

namespace ostrel::filelinkmenus {

enum class Action { none, open, reveal, copyPath, preview };

struct Item {
    enum class Type { header, item, separator };
    Type type = Type::item;
    QString title;
    QString symbol;
    bool enabled = true;
    Action action = Action::none;
    bool operator==(const Item&) const = default;

    QVariantMap toVariant() const;
};

// Shortened to its first 27 characters, "…" and its last 28 once it has 57 or more.
QString shortenedPath(const QString& path);
// Shortened to its first 39 characters, "…" and its last 40 once it has more than 80.
QString shortenedSentence(const QString& sentence);
// "~" for the home folder and "~/…" below it; other paths unchanged.
QString abbreviated(const QString& path, const QString& home);

// `lookedUp`: the path was looked up on this computer (a local server).
QList<Item> localMenu(const QString& clicked, const std::optional<filelinks::Resolved>& found, bool lookedUp,
                      const QString& environmentName, const QString& home);
// The path as clicked; `kind` none when the server does not know it.
QList<Item> workspaceMenu(const QString& path, std::optional<RelativeFilesKind> kind);
QList<Item> errorMenu(const QString& sentence);

// The menu of a picture in a message: "Preview" always; open, reveal and
// copy its path for a file here; open in the browser and copy the address
// for a web picture. A picture the server serves or one not sent yet has no
// address of its own outside the app, so it offers only "Preview".
QList<Item> pictureMenu(const PreviewImage::Source& source);
// What copying a picture's address copies: a file's path (not a file URL),
// a web picture's full address; none for the other sources.
std::optional<QString> pictureAddress(const PreviewImage::Source& source);

// What "Copy Path" copies from the local menu.
QString copiedPath(const QString& clicked, const std::optional<filelinks::Resolved>& found);

} // namespace ostrel::filelinkmenus
