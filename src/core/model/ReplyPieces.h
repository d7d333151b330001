#pragma once
// A reply as the views draw it: runs of markdown text and, between them, the
// parts the agent placed in the text. Made by `Message::replyPieces()`; never
// written as JSON.

#include <variant>

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/Message.h"
#include "model/Parts.h"

namespace ostrel {

struct ReplyPiece {
    Q_GADGET
    QML_VALUE_TYPE(replyPiece)
    Q_PROPERTY(ReplyPiece::Kind kind READ kind)
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(PlacedPart part READ part)

public:
    enum class Kind { text, part };
    Q_ENUM(Kind)

    // A text run keeps its surrounding spaces and line breaks.
    std::variant<QString, PlacedPart> value;

    static ReplyPiece fromText(QString text) { return ReplyPiece{std::move(text)}; }
    static ReplyPiece fromPart(PlacedPart part) { return ReplyPiece{std::move(part)}; }

    Kind kind() const { return Kind(value.index()); }
    // The run of text; empty for a part piece.
    QString text() const;
    // The placed part; an empty one for a text piece.
    PlacedPart part() const;

    bool operator==(const ReplyPiece&) const = default;
};

} // namespace ostrel
