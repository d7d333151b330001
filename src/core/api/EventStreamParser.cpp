#include "api/EventStreamParser.h"

#include <cstring>
#include <limits>

namespace ostrel {

namespace {

// The UTF-8 of `bytes` with every invalid sequence replaced by U+FFFD (three
// bytes for each bad one, so the result may be three times as long).
QByteArray cleanUtf8(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return bytes.toByteArray();
    return QString::fromUtf8(bytes).toUtf8();
}

// A base-10 integer with an optional sign, digits only, in the range of qint64.
std::optional<qint64> parseId(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum of qint64 fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == lowest)
        return std::nullopt;
    return -value;
}

} // namespace

EventStreamParser::EventStreamParser(qsizetype maxBytes) : m_max(maxBytes) {}

bool EventStreamParser::feed(QByteArrayView bytes, QList<ServerEvent>& out)
{
    if (m_failed)
        return false;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        // Append this piece of the line, leaving out carriage returns.
        for (const char* q = p; q < stop;) {
            const char* cr = static_cast<const char*>(std::memchr(q, '\r', size_t(stop - q)));
            const char* pieceEnd = cr ? cr : stop;
            if (m_line.size() + (pieceEnd - q) > m_max) {
                m_failed = true;
                m_line = QByteArray();
                return false;
            }
            m_line.append(q, pieceEnd - q);
            q = cr ? cr + 1 : stop;
        }
        if (!lf)
            break;
        if (auto event = parseLine(m_line))
            out.append(std::move(*event));
        if (m_failed) {
            m_line = QByteArray();
            return false;
        }
        m_line.resize(0); // keeps the buffer for the next line
        p = lf + 1;
    }
    return true;
}

std::optional<ServerEvent> EventStreamParser::parseLine(QByteArrayView line)
{
    if (line.isEmpty()) {
        std::optional<ServerEvent> event;
        if (m_hasData) {
            event = ServerEvent{m_name.isEmpty() ? QStringLiteral("message") : m_name, m_data, m_id};
        }
        m_name.clear();
        m_data.clear();
        m_hasData = false;
        m_id.reset();
        return event;
    }
    if (line.front() == ':')
        return std::nullopt;

    QByteArrayView field = line;
    QByteArrayView value;
    if (const qsizetype colon = line.indexOf(':'); colon >= 0) {
        field = line.first(colon);
        value = line.sliced(colon + 1);
        if (value.startsWith(' '))
            value = value.sliced(1);
    }

    if (field == "event") {
        if (value != m_lastNameBytes) {
            m_lastNameBytes = value.toByteArray();
            m_lastName = QString::fromUtf8(value);
        }
        m_name = m_lastName;
    } else if (field == "data") {
        // The limit holds for the data as kept, after bad bytes were replaced.
        const QByteArray clean = cleanUtf8(value);
        if (m_data.size() + (m_hasData ? 1 : 0) + clean.size() > m_max) {
            m_failed = true;
            m_data = QByteArray();
            m_hasData = false;
            return std::nullopt;
        }
        if (m_hasData)
            m_data.append('\n');
        m_data.append(clean);
        m_hasData = true;
    } else if (field == "id") {
        m_id = value.isEmpty() ? std::nullopt : parseId(value);
    }
    return std::nullopt;
}

} // namespace ostrel
