/*
 * Sorts a path into one of two actions, opening it with its default application or showing it in
 * the file manager, and carries the action out through a FileDesk. openSafely runs wayFor on
 * another thread; wayFor gathers the permissions, the name and the first bytes, and looksRunnable
 * judges them without reading the disk itself. The picture functions choose by the kind of source
 * the image holds, and a picture file goes through the same decision as other paths. Apart from
 * static lookup data the functions keep no state.
 */
#include "files/FileOpening.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "platform/FileDesk.h"
#include "platform/OffThread.h"

namespace ostrel::fileopening {

bool looksRunnable(const QString& fileName, QByteArrayView head, bool executableBit)
{
    // One matching test is enough, so the order affects only the cost: permission bit, leading
    // bytes, suffix, then the MIME database.
    if (executableBit)
        return true;
    // The literal is split because a hex escape takes in every hex digit after it, and the E of
    // ELF is one.
    if (head.startsWith("#!") || head.startsWith("\x7F" "ELF") || head.startsWith("MZ"))
        return true;
    static const QSet<QString> runnable{
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("sh"),   QStringLiteral("bash"),
        QStringLiteral("zsh"),     QStringLiteral("fish"),     QStringLiteral("csh"),  QStringLiteral("ksh"),
        QStringLiteral("command"), QStringLiteral("run"),      QStringLiteral("bin"),  QStringLiteral("py"),
        QStringLiteral("pyw"),     QStringLiteral("pl"),       QStringLiteral("rb"),   QStringLiteral("php"),
        QStringLiteral("js"),      QStringLiteral("mjs"),      QStringLiteral("jar"),  QStringLiteral("exe"),
        QStringLiteral("msi"),     QStringLiteral("bat"),      QStringLiteral("cmd"),  QStringLiteral("com"),
        QStringLiteral("ps1"),     QStringLiteral("vbs"),      QStringLiteral("lua"),  QStringLiteral("tcl"),
        QStringLiteral("deb"),     QStringLiteral("rpm"),      QStringLiteral("flatpak"), QStringLiteral("flatpakref"),
        QStringLiteral("snap"),    QStringLiteral("kwinscript"), QStringLiteral("service"), QStringLiteral("xsession"),
    };
    // Without a dot, section returns the whole name, so the contains test keeps a file called just
    // "run" from matching here. "setup.tar.SH" gives "sh" and matches.
    const QString suffix = fileName.section(u'.', -1).toLower();
    if (fileName.contains(u'.') && runnable.contains(suffix))
        return true;
    static const QSet<QString> runnableTypes{
        QStringLiteral("application/x-executable"),   QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),    QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"),  QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/vnd.appimage"),   QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/x-perl"),         QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),             QStringLiteral("application/x-ruby"),
    };
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFileNameAndData(fileName, head.toByteArray());
    if (runnableTypes.contains(type.name()))
        return true;
    // A type derived from a listed one counts too, so the list needs only the base types.
    for (const QString& parent : type.allAncestors()) {
        if (runnableTypes.contains(parent))
            return true;
    }
    return false;
}

Way wayFor(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Way::reveal;
    // Folders must be answered before the permission test, since they normally carry execute bits
    // and would then be revealed.
    if (info.isDir())
        return Way::open;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Way::reveal;
    // A shorter file just gives fewer bytes; an empty one is judged by its name and permissions.
    const QByteArray head = file.read(512);
    const bool executable = info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return looksRunnable(info.fileName(), head, executable) ? Way::reveal : Way::open;
}

void openSafely(FileDesk* desk, const QString& path)
{
    if (!desk)
        return;
    // The desk and path are parameters, not captures: a coroutine copies its parameters into its
    // frame, while captures would vanish with the temporary lambda at the first suspension.
    [](FileDesk* to, QString file) -> QCoro::Task<> {
        auto work = [file] { return wayFor(file); };
        const Way way = co_await offMainThread(std::move(work));
        if (way == Way::open)
            to->open(QUrl::fromLocalFile(file));
        else
            to->reveal({QUrl::fromLocalFile(file)});
    }(desk, path);
}

void openPictureOutside(FileDesk* desk, const PreviewImage& image)
{
    if (const auto* remote = std::get_if<PreviewImage::Remote>(&image.source)) {
        if (desk)
            desk->open(remote->url);
    } else if (const auto* file = std::get_if<PreviewImage::File>(&image.source)) {
        openSafely(desk, file->url.toLocalFile());
    }
}

void revealPicture(FileDesk* desk, const PreviewImage& image)
{
    const auto* file = std::get_if<PreviewImage::File>(&image.source);
    if (file && desk)
        desk->reveal({file->url});
}

} // namespace ostrel::fileopening
