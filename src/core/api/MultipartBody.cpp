/*
 * Builds the form body of a file upload and the header value that goes with it; both must be given
 * the same boundary, or the server cannot find the part.
 */
#include "api/MultipartBody.h"

#include <QUuid>

namespace ostrel {

QByteArray MultipartBody::makeBoundary()
{
    return "ostrel-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
}

QByteArray MultipartBody::contentType(const QByteArray& boundary)
{
    return "multipart/form-data; boundary=" + boundary;
}

QByteArray MultipartBody::build(const QByteArray& boundary, const OutgoingFile& file)
{
    QByteArray name = file.name.toUtf8();
    name.replace('"', QByteArray()).replace('\r', QByteArray()).replace('\n', QByteArray());
    QByteArray type = file.type.toUtf8();
    type.replace('\r', QByteArray()).replace('\n', QByteArray());

    QByteArray body;
    // The fixed text comes to 88 bytes, so 128 leaves room and the body grows without
    // reallocating.
    body.reserve(file.data.size() + name.size() + type.size() + 2 * boundary.size() + 128);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + name + "\"\r\n";
    body += "Content-Type: " + type + "\r\n\r\n";
    body += file.data;
    // The line break before the dashes belongs to the boundary, not to the file.
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

} // namespace ostrel
