#pragma once
// The body of an attachment upload: a multipart form with one part named
// "file". Pure functions; any thread.

#include <QByteArray>

#include "api/OutgoingFile.h"

namespace ostrel {

class MultipartBody {
public:
    MultipartBody() = delete;

    // "ostrel-" and a new random UUID in upper case: 43 characters, new for
    // every upload.
    static QByteArray makeBoundary();

    // The value of the request's Content-Type header for `boundary`.
    static QByteArray contentType(const QByteArray& boundary);

    // The whole body. Double quotes, carriage returns and line feeds are taken
    // out of the file name, and carriage returns and line feeds out of the
    // media type, so neither can end its header line or add another header.
    static QByteArray build(const QByteArray& boundary, const OutgoingFile& file);
};

} // namespace ostrel
