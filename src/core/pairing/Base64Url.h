#pragma once
// Base64url as pairing writes it: the URL-safe alphabet ("-" and "_") and no
// "=" padding. Reading is forgiving the way pairing codes need: the text may
// carry its "=" padding or not.

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ostrel::base64url {

QString encode(QByteArrayView bytes);

// The bytes of a base64url text: "-" and "_" are read as "+" and "/", the
// text is padded to a multiple of four, and any character outside the base64
// alphabet gives none.
std::optional<QByteArray> decode(QStringView text);

} // namespace ostrel::base64url
