#pragma once
// A picture as the picture viewer needs it (where its bytes come from, its
// name and caption), and the gallery the viewer steps through. Plain values,
// any thread; the window's AppUI holds the open gallery.

#include <optional>
#include <variant>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

namespace ostrel {

struct PreviewImage {
    // A web address, or a server attachment address.
    struct Remote {
        QUrl url;
        bool operator==(const Remote&) const = default;
    };
    // A picture file on this computer that passed the local picture test.
    struct File {
        QUrl url; // a file URL
        bool operator==(const File&) const = default;
    };
    // A Workspace picture the server serves at `url` for the relative `path`.
    struct Served {
        QUrl url;
        QString path;
        bool operator==(const Served&) const = default;
    };
    // A picture in the composer that is not sent yet.
    struct Pending {
        QUuid id;
        QByteArray bytes;
        bool operator==(const Pending&) const = default;
    };
    using Source = std::variant<Remote, File, Served, Pending>;

    Source source;
    QString name;
    std::optional<QString> caption;

    // Made from the source alone: two pictures with the same id are the same.
    QString id() const;
    static QString idOf(const Source& source);
    // A name to show when nothing better is known.
    static QString fileName(const Source& source);

    bool isRemote() const { return std::holds_alternative<Remote>(source); }
    bool isFile() const { return std::holds_alternative<File>(source); }
    bool isServed() const { return std::holds_alternative<Served>(source); }
    bool isPending() const { return std::holds_alternative<Pending>(source); }

    bool operator==(const PreviewImage&) const = default;
};

struct ImageGallery {
    QList<PreviewImage> images;
    qsizetype index = 0;
    QSet<QString> gone; // ids the viewer failed to load; stepping skips them

    // The list at the first picture with the same id as `image`, or `image` alone.
    static ImageGallery forImage(const PreviewImage& image, const QList<PreviewImage>& list);
    // From `start`, the first index in the direction of `step` whose picture
    // is not gone; none past either end.
    static std::optional<qsizetype> nextVisibleIndex(int step, const QList<PreviewImage>& images, qsizetype start,
                                                     const QSet<QString>& gone);
    struct Position {
        std::optional<qsizetype> position; // one-based among the pictures not gone
        qsizetype count = 0;
        bool operator==(const Position&) const = default;
    };
    static Position visiblePosition(qsizetype index, const QList<PreviewImage>& images, const QSet<QString>& gone);

    const PreviewImage* current() const { return index >= 0 && index < images.size() ? &images[index] : nullptr; }

    bool operator==(const ImageGallery&) const = default;
};

} // namespace ostrel
