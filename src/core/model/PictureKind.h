#pragma once
// The picture format of a file's first bytes, by their signature. Used where
// a file on this computer is shown as a picture and where pasted or dropped
// data is named for sending. Pure; any thread.

#include <optional>

#include <QByteArrayView>

namespace ostrel::picturerules {

enum class Kind { png, jpeg, gif, webp, bmp, tiff, heif, avif };

// How much of a format's signature the bytes must show.
enum class Signature {
    // All of it: a file is shown as a picture only when its bytes say so.
    whole,
    // The leading bytes of PNG ("\x89PNG") and GIF ("GIF8") are enough:
    // pasted or dropped data is only named and typed for sending, and the
    // receiver's decoder judges the rest.
    leading,
};

// The picture kind of a file's first bytes, or none.
std::optional<Kind> kindOfBytes(QByteArrayView head, Signature signature = Signature::whole);

} // namespace ostrel::picturerules
