#pragma once
// This computer's name as people read it. The app's services keep one,
// which main tells once it has read the system's name; until then it is the
// host name. Main thread only.

#include <optional>

#include <QString>

namespace ostrel {

// The computer name when it is not empty (untrimmed), else the host name
// without a trailing ".local".
QString computerNameFrom(const QString& computerName, const QString& hostName);

class ThisComputer {
public:
    // The name learned; the host name until then.
    QString name() const;
    // Keeps the first name learned.
    void learn(const QString& name);

private:
    std::optional<QString> m_learned;
};

} // namespace ostrel
