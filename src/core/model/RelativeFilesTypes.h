#pragma once
// The values that the chat's checker of relative file paths exchanges with
// the server: what a checked path is, what the server is asked to do with a
// file on its machine, and which mentioned pictures can be previewed. The
// checker itself names them `Kind`, `Action` and `Previewable` (moc cannot
// see nested gadgets, so they live here). Plain values, any thread.

#include <array>
#include <string_view>
#include <utility>

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/EnvironmentMoment.h"

namespace ostrel {

enum class RelativeFilesKind { file, directory };
enum class RelativeFilesAction { open, reveal };

} // namespace ostrel

template <>
struct ostrel::json::EnumTable<ostrel::RelativeFilesKind> {
    static constexpr std::array entries{
        std::pair{RelativeFilesKind::file, std::string_view("file")},
        std::pair{RelativeFilesKind::directory, std::string_view("directory")},
    };
};

template <>
struct ostrel::json::EnumTable<ostrel::RelativeFilesAction> {
    static constexpr std::array entries{
        std::pair{RelativeFilesAction::open, std::string_view("open")},
        std::pair{RelativeFilesAction::reveal, std::string_view("reveal")},
    };
};

namespace ostrel {

// Of the paths one message mentions: those the server looked at, and those
// of them that can be shown as pictures.
struct RelativeFilesPreviewable {
    Q_GADGET
    QML_VALUE_TYPE(relativeFilesPreviewable)
    Q_PROPERTY(QList<QString> checked MEMBER checked)
    Q_PROPERTY(QList<QString> previewable MEMBER previewable)

public:
    QList<QString> checked;
    QList<QString> previewable;

    static json::Decoded<RelativeFilesPreviewable> fromJson(const QJsonValue& value)
    {
        json::ObjectReader r(value);
        RelativeFilesPreviewable p;
        r.required(QStringLiteral("checked"), p.checked);
        r.required(QStringLiteral("previewable"), p.previewable);
        return r.finish(std::move(p));
    }
    bool operator==(const RelativeFilesPreviewable&) const = default;
};

// Leave for the checker to reach the server's files: good for one moment
// of the store, and whether pictures may be previewed.
struct RelativeFilesPermit {
    EnvironmentMoment moment;
    bool pictures = false;
    bool operator==(const RelativeFilesPermit&) const = default;
};

} // namespace ostrel
