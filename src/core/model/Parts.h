#pragma once
// The structured parts an agent places in a reply's text: prompts, cards,
// code blocks and media. A `PlacedPart` is one part plus the UTF-16 offset in
// the message text where it stands; on the wire it is one flat object with
// the part's own keys beside "type" and "at".
//
// Plain values, copied freely, no threads. Decoding is strict except for the
// prompt's `kind`, which reads any unknown text as a question.

#include <optional>
#include <variant>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "common/Json.h"
#include "model/FileAttachment.h"

namespace ostrel {

// How typed text of a question is taken: "string" keeps it exactly as typed,
// any other type trims it.
struct AnswerRule {
    Q_GADGET
    QML_VALUE_TYPE(answerRule)
    Q_PROPERTY(QString type MEMBER type)

public:
    QString type;

    static json::Decoded<AnswerRule> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const AnswerRule&) const = default;
};

// One choice of a question.
struct PromptOption {
    Q_GADGET
    QML_VALUE_TYPE(promptOption)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(std::optional<QString> description MEMBER description)
    Q_PROPERTY(std::optional<PromptOption::Tone> tone MEMBER tone)

public:
    enum class Tone { primary, danger };
    Q_ENUM(Tone)

    QString id; // the value sent back when picked
    QString label;
    std::optional<QString> description;
    std::optional<Tone> tone;

    static json::Decoded<PromptOption> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PromptOption&) const = default;
};

template <>
struct json::EnumTable<PromptOption::Tone> {
    static constexpr std::array entries{
        std::pair{PromptOption::Tone::primary, std::string_view("primary")},
        std::pair{PromptOption::Tone::danger, std::string_view("danger")},
    };
};

// One question of a prompt. Its `id` is the key of its answer.
struct PromptQuestion {
    Q_GADGET
    QML_VALUE_TYPE(promptQuestion)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(QList<PromptOption> options MEMBER options)
    Q_PROPERTY(std::optional<bool> multiple MEMBER multiple)
    Q_PROPERTY(std::optional<bool> text MEMBER text)
    Q_PROPERTY(std::optional<QString> placeholder MEMBER placeholder)
    Q_PROPERTY(std::optional<bool> optional MEMBER optional)
    Q_PROPERTY(std::optional<bool> secret MEMBER secret)
    Q_PROPERTY(std::optional<AnswerRule> rule MEMBER rule)

public:
    QString id;
    QString question;
    QList<PromptOption> options; // required on the wire, even when empty
    std::optional<bool> multiple;
    std::optional<bool> text; // whether typed text is taken; none leaves it to the prompt's rules
    std::optional<QString> placeholder;
    std::optional<bool> optional;
    std::optional<bool> secret;
    std::optional<AnswerRule> rule;

    static json::Decoded<PromptQuestion> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PromptQuestion&) const = default;
};

// The answer to one question, as the server keeps it and as the app sends it.
struct PromptAnswer {
    Q_GADGET
    QML_VALUE_TYPE(promptAnswer)
    Q_PROPERTY(QList<QString> options MEMBER options)
    Q_PROPERTY(std::optional<QString> text MEMBER text)
    Q_PROPERTY(std::optional<bool> secret MEMBER secret)

public:
    QList<QString> options; // ids of the picked options; always written, empty when none
    std::optional<QString> text;
    std::optional<bool> secret; // set by the server only; such a text is never shown

    static json::Decoded<PromptAnswer> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PromptAnswer&) const = default;
};

using PromptAnswers = QMap<QString, PromptAnswer>; // question id → answer

// A question put to the user.
struct PromptPart {
    Q_GADGET
    QML_VALUE_TYPE(promptPart)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(PromptPart::Kind kind MEMBER kind)
    Q_PROPERTY(PromptPart::Source source MEMBER source)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(std::optional<QString> detail MEMBER detail)
    Q_PROPERTY(std::optional<QString> code MEMBER code)
    Q_PROPERTY(QList<PromptQuestion> questions MEMBER questions)
    Q_PROPERTY(PromptPart::State state MEMBER state)
    Q_PROPERTY(std::optional<QString> secret MEMBER secret)
    Q_PROPERTY(std::optional<PromptAnswers> answers MEMBER answers)
    Q_PROPERTY(std::optional<QString> answeredAt MEMBER answeredAt)

public:
    // Read tolerantly: any text other than "approval" or "secret" is a question.
    enum class Kind { approval, question, secret };
    Q_ENUM(Kind)
    enum class Source { agent, runtime };
    Q_ENUM(Source)
    enum class State { open, answered, dismissed, expired };
    Q_ENUM(State)

    QString id; // answers are sent for this id
    Kind kind = Kind::question;
    Source source = Source::agent;
    QString title;
    std::optional<QString> detail;
    std::optional<QString> code;
    QList<PromptQuestion> questions; // required on the wire, may be empty
    State state = State::open;
    std::optional<QString> secret; // carried and compared, never read here
    std::optional<PromptAnswers> answers;
    std::optional<QString> answeredAt; // ISO-8601

    static json::Decoded<PromptPart> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const PromptPart&) const = default;
};

template <>
struct json::EnumTable<PromptPart::Kind> {
    static constexpr std::array entries{
        std::pair{PromptPart::Kind::approval, std::string_view("approval")},
        std::pair{PromptPart::Kind::question, std::string_view("question")},
        std::pair{PromptPart::Kind::secret, std::string_view("secret")},
    };
};

template <>
struct json::EnumTable<PromptPart::Source> {
    static constexpr std::array entries{
        std::pair{PromptPart::Source::agent, std::string_view("agent")},
        std::pair{PromptPart::Source::runtime, std::string_view("runtime")},
    };
};

template <>
struct json::EnumTable<PromptPart::State> {
    static constexpr std::array entries{
        std::pair{PromptPart::State::open, std::string_view("open")},
        std::pair{PromptPart::State::answered, std::string_view("answered")},
        std::pair{PromptPart::State::dismissed, std::string_view("dismissed")},
        std::pair{PromptPart::State::expired, std::string_view("expired")},
    };
};

// A label and value row of a card; `CardPart::Field` (moc cannot see nested gadgets).
struct CardField {
    Q_GADGET
    QML_VALUE_TYPE(cardField)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString label;
    QString value;

    static json::Decoded<CardField> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const CardField&) const = default;
};

// A card of information.
struct CardPart {
    Q_GADGET
    QML_VALUE_TYPE(cardPart)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(std::optional<QString> title MEMBER title)
    Q_PROPERTY(std::optional<QString> body MEMBER body)
    Q_PROPERTY(std::optional<FileAttachment> image MEMBER image)
    Q_PROPERTY(std::optional<QList<CardField>> fields MEMBER fields)
    Q_PROPERTY(std::optional<QString> url MEMBER url)
    Q_PROPERTY(std::optional<CardPart::Tone> tone MEMBER tone)

public:
    using Field = CardField;
    enum class Tone { info, success, warning, danger };
    Q_ENUM(Tone)

    QString id;
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<FileAttachment> image;
    std::optional<QList<Field>> fields;
    std::optional<QString> url;
    std::optional<Tone> tone;

    static json::Decoded<CardPart> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const CardPart&) const = default;
};

template <>
struct json::EnumTable<CardPart::Tone> {
    static constexpr std::array entries{
        std::pair{CardPart::Tone::info, std::string_view("info")},
        std::pair{CardPart::Tone::success, std::string_view("success")},
        std::pair{CardPart::Tone::warning, std::string_view("warning")},
        std::pair{CardPart::Tone::danger, std::string_view("danger")},
    };
};

// A block of code.
struct CodePart {
    Q_GADGET
    QML_VALUE_TYPE(codePart)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(std::optional<QString> language MEMBER language)
    Q_PROPERTY(std::optional<QString> title MEMBER title)

public:
    QString id;
    QString code;
    std::optional<QString> language;
    std::optional<QString> title;

    static json::Decoded<CodePart> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const CodePart&) const = default;
};

// A file shown as media.
struct MediaPart {
    Q_GADGET
    QML_VALUE_TYPE(mediaPart)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(FileAttachment file MEMBER file)
    Q_PROPERTY(std::optional<QString> caption MEMBER caption)

public:
    QString id;
    FileAttachment file;
    std::optional<QString> caption;

    static json::Decoded<MediaPart> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const MediaPart&) const = default;
};

// One part of any of the four kinds. Equal only when the kinds match and
// the records are equal; a prompt and a card with one id are different parts.
struct Part {
    Q_GADGET
    QML_VALUE_TYPE(part)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(Part::Type type READ type)
    Q_PROPERTY(PromptPart prompt READ prompt)
    Q_PROPERTY(CardPart card READ card)
    Q_PROPERTY(CodePart code READ code)
    Q_PROPERTY(MediaPart media READ media)

public:
    // The order of the cases is the order of `Value`.
    enum class Type { prompt, card, code, media };
    Q_ENUM(Type)

    using Value = std::variant<PromptPart, CardPart, CodePart, MediaPart>;
    Value value;

    Part() = default;
    Part(PromptPart p) : value(std::move(p)) {}
    Part(CardPart p) : value(std::move(p)) {}
    Part(CodePart p) : value(std::move(p)) {}
    Part(MediaPart p) : value(std::move(p)) {}

    QString id() const;
    Type type() const { return Type(value.index()); }

    template <class T>
    const T* as() const { return std::get_if<T>(&value); }
    template <class T>
    T* as() { return std::get_if<T>(&value); }

    // The record of that kind, or an empty one when the part is of another kind.
    PromptPart prompt() const;
    CardPart card() const;
    CodePart code() const;
    MediaPart media() const;

    bool operator==(const Part&) const = default;
};

template <>
struct json::EnumTable<Part::Type> {
    static constexpr std::array entries{
        std::pair{Part::Type::prompt, std::string_view("prompt")},
        std::pair{Part::Type::card, std::string_view("card")},
        std::pair{Part::Type::code, std::string_view("code")},
        std::pair{Part::Type::media, std::string_view("media")},
    };
};

// A part and where it stands in the message text. `at` counts UTF-16 code
// units and is kept as received: it may be negative or past the end, and is
// clamped only when the text is cut into pieces.
struct PlacedPart {
    Q_GADGET
    QML_VALUE_TYPE(placedPart)
    Q_PROPERTY(Part part MEMBER part)
    Q_PROPERTY(qint64 at MEMBER at)
    Q_PROPERTY(QString id READ id)

public:
    Part part;
    qint64 at = 0;

    QString id() const { return part.id(); }

    // Missing or null "at" is 0; an unknown "type" fails on the key "type".
    static json::Decoded<PlacedPart> fromJson(const QJsonValue& value);
    // The flat form that fromJson reads.
    QJsonObject toJson() const;
    bool operator==(const PlacedPart&) const = default;
};

} // namespace ostrel
