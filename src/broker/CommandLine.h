#pragma once
// The broker's command line:
//   ostrel-broker --service                 run ostrel-server from the broker's own folder
//   ostrel-broker --server <path> [args…]   only supervise the given program

#include <optional>

#include <QByteArray>
#include <QByteArrayList>

namespace ostrel {

struct BrokerCommand {
    enum class Mode { server, service };
    Mode mode = Mode::server;
    QByteArray executable;     // server mode only
    QByteArrayList arguments;  // the server's arguments, without its name

    bool operator==(const BrokerCommand&) const = default;
};

inline constexpr char brokerUsage[] = "usage: ostrel-broker --service | --server <path> [args…]";

// Arguments without the program's own name. Nothing when they match neither
// form. In server mode whatever comes before "--server" is ignored.
std::optional<BrokerCommand> parseCommandLine(const QByteArrayList& arguments);

} // namespace ostrel
