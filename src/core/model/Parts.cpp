/*
 * Decodes and encodes the interactive and media parts that sit inside a message: prompts, cards,
 * code and files. PlacedPart::fromJson is the entry point: it reads the offset and the type text,
 * picks the record type from that text, and lets that record read the same JSON object again. The
 * result is wrapped in a Part, a variant whose accessors return copies. Encoding runs the other
 * way, with the record writing its own keys and PlacedPart adding the type and offset to the same
 * flat object.
 */
#include "model/Parts.h"

namespace ostrel {

// Part::type() is the variant's index.
static_assert(std::is_same_v<std::variant_alternative_t<std::size_t(Part::Type::prompt), Part::Value>, PromptPart>);
// Reordering the enum or the variant on its own stops the build here; otherwise type() would name
// one kind of part while the value held another.
static_assert(std::is_same_v<std::variant_alternative_t<std::size_t(Part::Type::card), Part::Value>, CardPart>);
static_assert(std::is_same_v<std::variant_alternative_t<std::size_t(Part::Type::code), Part::Value>, CodePart>);
static_assert(std::is_same_v<std::variant_alternative_t<std::size_t(Part::Type::media), Part::Value>, MediaPart>);

namespace {

// Matches exactly and never fails: any text other than the two tested, "Approval" with a capital
// included, becomes a question. A prompt of an unknown kind is therefore still shown instead of
// being dropped.
PromptPart::Kind kindFromText(const QString& text)
{
    if (text == u"approval")
        return PromptPart::Kind::approval;
    if (text == u"secret")
        return PromptPart::Kind::secret;
    return PromptPart::Kind::question;
}

} // namespace

json::Decoded<AnswerRule> AnswerRule::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    AnswerRule a;
    r.required(QStringLiteral("type"), a.type);
    return r.finish(std::move(a));
}

QJsonObject AnswerRule::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("type"), type);
}

json::Decoded<PromptOption> PromptOption::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PromptOption o;
    r.required(QStringLiteral("id"), o.id);
    r.required(QStringLiteral("label"), o.label);
    r.optional(QStringLiteral("description"), o.description);
    r.optional(QStringLiteral("tone"), o.tone);
    return r.finish(std::move(o));
}

QJsonObject PromptOption::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("label"), label)
        .put(QStringLiteral("description"), description)
        .put(QStringLiteral("tone"), tone);
}

// The options key is required even for a question answered only by text, which has to send an
// empty list. The flags are optional so that a missing flag stays distinct from one sent as false.
json::Decoded<PromptQuestion> PromptQuestion::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PromptQuestion q;
    r.required(QStringLiteral("id"), q.id);
    r.required(QStringLiteral("question"), q.question);
    r.required(QStringLiteral("options"), q.options);
    r.optional(QStringLiteral("multiple"), q.multiple);
    r.optional(QStringLiteral("text"), q.text);
    r.optional(QStringLiteral("placeholder"), q.placeholder);
    // The key is itself called "optional": the reader's method lets it be missing, and the field
    // of the same name receives its value.
    r.optional(QStringLiteral("optional"), q.optional);
    r.optional(QStringLiteral("secret"), q.secret);
    r.optional(QStringLiteral("rule"), q.rule);
    return r.finish(std::move(q));
}

QJsonObject PromptQuestion::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("question"), question)
        .put(QStringLiteral("options"), options)
        .put(QStringLiteral("multiple"), multiple)
        .put(QStringLiteral("text"), text)
        .put(QStringLiteral("placeholder"), placeholder)
        .put(QStringLiteral("optional"), optional)
        .put(QStringLiteral("secret"), secret)
        .put(QStringLiteral("rule"), rule);
}

// The options list is required, so an answer made only of text still has to carry one, possibly
// empty.
json::Decoded<PromptAnswer> PromptAnswer::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PromptAnswer a;
    r.required(QStringLiteral("options"), a.options);
    r.optional(QStringLiteral("text"), a.text);
    r.optional(QStringLiteral("secret"), a.secret);
    return r.finish(std::move(a));
}

QJsonObject PromptAnswer::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("options"), options)
        .put(QStringLiteral("text"), text)
        .put(QStringLiteral("secret"), secret);
}

json::Decoded<PromptPart> PromptPart::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PromptPart p;
    r.required(QStringLiteral("id"), p.id);
    // Read as plain text first, because reading straight into the enum would reject kinds it does
    // not know. A missing kind still fails the prompt: kindFromText then gives question, but
    // finish() reports the error.
    QString kindText;
    r.required(QStringLiteral("kind"), kindText);
    p.kind = kindFromText(kindText);
    r.required(QStringLiteral("source"), p.source);
    r.required(QStringLiteral("title"), p.title);
    r.optional(QStringLiteral("detail"), p.detail);
    r.optional(QStringLiteral("code"), p.code);
    r.required(QStringLiteral("questions"), p.questions);
    r.required(QStringLiteral("state"), p.state);
    r.optional(QStringLiteral("secret"), p.secret);
    // Answers and their time are not checked against the state, so a prompt can decode as answered
    // without them; users of the part must test both.
    r.optional(QStringLiteral("answers"), p.answers);
    r.optional(QStringLiteral("answeredAt"), p.answeredAt);
    return r.finish(std::move(p));
}

// The text received for the kind is not kept, so a prompt that arrived with an unknown kind is
// written back as a question.
QJsonObject PromptPart::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("kind"), kind)
        .put(QStringLiteral("source"), source)
        .put(QStringLiteral("title"), title)
        .put(QStringLiteral("detail"), detail)
        .put(QStringLiteral("code"), code)
        .put(QStringLiteral("questions"), questions)
        .put(QStringLiteral("state"), state)
        .put(QStringLiteral("secret"), secret)
        .put(QStringLiteral("answers"), answers)
        .put(QStringLiteral("answeredAt"), answeredAt);
}

json::Decoded<CardField> CardField::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    CardField f;
    r.required(QStringLiteral("label"), f.label);
    r.required(QStringLiteral("value"), f.value);
    return r.finish(std::move(f));
}

QJsonObject CardField::toJson() const
{
    return json::ObjectWriter().put(QStringLiteral("label"), label).put(QStringLiteral("value"), value);
}

// Only the id is required, so a card with no title, body, image or fields decodes as well and the
// view has to cope with it.
json::Decoded<CardPart> CardPart::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    CardPart c;
    r.required(QStringLiteral("id"), c.id);
    r.optional(QStringLiteral("title"), c.title);
    r.optional(QStringLiteral("body"), c.body);
    r.optional(QStringLiteral("image"), c.image);
    r.optional(QStringLiteral("fields"), c.fields);
    r.optional(QStringLiteral("url"), c.url);
    r.optional(QStringLiteral("tone"), c.tone);
    return r.finish(std::move(c));
}

QJsonObject CardPart::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("title"), title)
        .put(QStringLiteral("body"), body)
        .put(QStringLiteral("image"), image)
        .put(QStringLiteral("fields"), fields)
        .put(QStringLiteral("url"), url)
        .put(QStringLiteral("tone"), tone);
}

json::Decoded<CodePart> CodePart::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    CodePart c;
    r.required(QStringLiteral("id"), c.id);
    r.required(QStringLiteral("code"), c.code);
    r.optional(QStringLiteral("language"), c.language);
    r.optional(QStringLiteral("title"), c.title);
    return r.finish(std::move(c));
}

QJsonObject CodePart::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("code"), code)
        .put(QStringLiteral("language"), language)
        .put(QStringLiteral("title"), title);
}

json::Decoded<MediaPart> MediaPart::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    MediaPart m;
    r.required(QStringLiteral("id"), m.id);
    // The file is a nested record with its own decoder; if it cannot be read, the media part fails
    // with it.
    r.required(QStringLiteral("file"), m.file);
    r.optional(QStringLiteral("caption"), m.caption);
    return r.finish(std::move(m));
}

QJsonObject MediaPart::toJson() const
{
    return json::ObjectWriter()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("file"), file)
        .put(QStringLiteral("caption"), caption);
}

// Works on whichever record the variant holds. A new alternative must have an id member of the
// same type, or this lambda stops compiling.
QString Part::id() const
{
    return std::visit([](const auto& record) { return record.id; }, value);
}

// Returns a copy, and a default-built PromptPart when the part holds another record. That fallback
// looks like a real but blank prompt, so check type() first. The three accessors below follow the
// same rule.
PromptPart Part::prompt() const
{
    const auto* p = as<PromptPart>();
    return p ? *p : PromptPart{};
}

CardPart Part::card() const
{
    const auto* p = as<CardPart>();
    return p ? *p : CardPart{};
}

CodePart Part::code() const
{
    const auto* p = as<CodePart>();
    return p ? *p : CodePart{};
}

MediaPart Part::media() const
{
    const auto* p = as<MediaPart>();
    return p ? *p : MediaPart{};
}

namespace {

// Lets the switch in PlacedPart::fromJson treat all record types alike: the record's error is
// passed on unchanged, and a good record is moved into a Part.
template <class Record>
json::Decoded<Part> readPart(const QJsonValue& value)
{
    auto record = Record::fromJson(value);
    if (!record)
        return record.error();
    return Part(std::move(record).value());
}

} // namespace

// The part's own keys stand beside "type" and "at"; the part records ignore those two.
json::Decoded<PlacedPart> PlacedPart::fromJson(const QJsonValue& value)
{
    json::ObjectReader r(value);
    PlacedPart placed;
    // A part without an offset is placed at 0, before the first character of the text.
    r.defaulted(QStringLiteral("at"), placed.at, qint64(0));
    QString type;
    r.required(QStringLiteral("type"), type);
    // Stops before the lookup, since after a failed read the type text is not set and the error
    // would wrongly name an unknown part type.
    if (r.failed())
        return r.error();

    // Exact, case-sensitive match: "Prompt" is an unknown type.
    const auto known = json::enumFromText<Part::Type>(type);
    // Fails only this part. Message reads its list leniently, so a message with one unknown part
    // and two good ones keeps the two.
    if (!known)
        return json::DecodeError{QStringLiteral("type"), QStringLiteral("Unknown part type ") + type};

    // Decoded needs a starting value, so it begins as an empty error that the switch replaces. A
    // new Part::Type without a case would leave that empty error in place and the part would be
    // lost without a reason.
    json::Decoded<Part> part = json::DecodeError{};
    switch (*known) {
    // Each case passes the whole object, not a nested one, because the record's keys lie at the
    // same level as the type.
    case Part::Type::prompt: part = readPart<PromptPart>(value); break;
    case Part::Type::card: part = readPart<CardPart>(value); break;
    case Part::Type::code: part = readPart<CodePart>(value); break;
    case Part::Type::media: part = readPart<MediaPart>(value); break;
    }
    if (!part)
        return part.error();
    placed.part = std::move(part).value();
    return placed;
}

// The record writes itself first, then type and at are inserted and would replace keys of the same
// name, so no record may use those two for itself. A code part at offset 5 becomes one object with
// its id and code beside the type and at 5. The offset is written even when it is 0.
QJsonObject PlacedPart::toJson() const
{
    QJsonObject object = std::visit([](const auto& record) { return record.toJson(); }, part.value);
    object.insert(QStringLiteral("type"), json::enumText(part.type()));
    object.insert(QStringLiteral("at"), at);
    return object;
}

} // namespace ostrel
