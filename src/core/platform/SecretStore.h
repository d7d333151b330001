#pragma once
// Secrets this app keeps on this device (bearer tokens and the like), kept
// out of the plain preference files.
//
// The Linux implementation keeps them in the desktop's secret service. There
// is no plain-file fallback: when no secret store answers, every call fails
// with a sentence the caller can show. Used on the main thread; the caller
// keeps the store alive (it is shared) until its tasks finish.

#include <optional>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include "common/Result.h"

namespace ostrel {

struct SecretStoreError {
    QString message; // one sentence for the user
    bool operator==(const SecretStoreError&) const = default;
};

template <class T>
using SecretResult = Result<T, SecretStoreError>;

// What a write or a removal gives on success. A type of its own: a task's
// promise keeps its value in a variant that starts as std::monostate, and a
// co_returned monostate would land in that slot instead of the result.
struct SecretDone {
    bool operator==(const SecretDone&) const = default;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret saved under `name`, or none when nothing is saved under it.
    virtual QCoro::Task<SecretResult<std::optional<QByteArray>>> readSecret(QString name) = 0;
    // Saves `value` under `name`, replacing what was there.
    virtual QCoro::Task<SecretResult<SecretDone>> writeSecret(QString name, QByteArray value) = 0;
    // Removes what is saved under `name`; removing nothing succeeds.
    virtual QCoro::Task<SecretResult<SecretDone>> removeSecret(QString name) = 0;
};

} // namespace ostrel
