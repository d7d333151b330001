/*
 * Turns the argument list into a run mode: the first "--server" with a path after it wins,
 * otherwise "--service" must stand alone.
 */
#include "broker/CommandLine.h"

namespace ostrel {

std::optional<BrokerCommand> parseCommandLine(const QByteArrayList& arguments)
{
    const qsizetype at = arguments.indexOf("--server");
    if (at >= 0 && at + 1 < arguments.size())
        return BrokerCommand{BrokerCommand::Mode::server, arguments.at(at + 1), arguments.mid(at + 2)};
    if (arguments == QByteArrayList{"--service"})
        return BrokerCommand{BrokerCommand::Mode::service, {}, {"--service"}};
    return std::nullopt;
}

} // namespace ostrel
