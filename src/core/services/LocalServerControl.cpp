#include "services/LocalServerControl.h"

namespace ostrel {

QCoro::Task<std::optional<OstrelError>> NoLocalServer::turnOn(QUrl)
{
    co_return OstrelError{QStringLiteral("This copy of Ostrel has no server inside it."), {}, {}};
}

} // namespace ostrel
