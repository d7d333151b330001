#pragma once
// The pairing code as a QR code: the text's UTF-8 bytes in byte mode at the
// lowest error correction level (L), one pixel per module with a one-module
// white border, black on white. Nothing is kept between calls. Any thread.

#include <optional>

#include <QImage>
#include <QString>

namespace ostrel {

struct PairingQRCode {
    PairingQRCode() = delete;

    // The most bytes the largest symbol holds at level L in byte mode.
    static constexpr qsizetype capacity = 2953;

    // None when the text does not fit in any QR code.
    static std::optional<QImage> makeImage(const QString& text);
};

} // namespace ostrel
