/*
 * Converts between bytes and base64url text; decoding first rewrites the text as padded standard
 * base64 and then lets Qt check it strictly.
 */
#include "pairing/Base64Url.h"

namespace ostrel::base64url {

QString encode(QByteArrayView bytes)
{
    return QString::fromLatin1(QByteArray::fromRawData(bytes.data(), bytes.size())
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decode(QStringView text)
{
    QByteArray ascii;
    ascii.reserve(text.size() + 3);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The cast below keeps only the low byte, so U+0141 would pass as "A" without this check.
        if (u > 0x7f)
            return std::nullopt;
        ascii.append(u == u'-' ? '+' : u == u'_' ? '/' : char(u));
    }
    while (ascii.size() % 4 != 0)
        ascii.append('=');
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace ostrel::base64url
