#pragma once
// Checks a downloaded package against its Ed25519 signature and the public
// key built into the app. Pure; safe on any thread.

#include <QByteArray>

namespace ostrel {

// `publicKey` is the raw 32-byte key, `signature` the raw 64 bytes.
bool verifyPackageSignature(const QByteArray& publicKey, const QByteArray& package, const QByteArray& signature);

} // namespace ostrel
