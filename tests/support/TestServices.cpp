/*
 * Builds the app with the given or a fresh Defaults first, since serving m_owner needs both
 * members already constructed.
 */
#include "TestServices.h"

namespace ostrel::test {

TestServices::TestServices(AppServices::Platform platform, std::unique_ptr<Defaults> defaults,
                           std::unique_ptr<Scheduler> scheduler)
    : m_app(defaults ? std::move(defaults) : std::make_unique<Defaults>(QString()), std::move(platform),
            std::move(scheduler))
    , m_views(m_app.serve(m_owner))
{
}

} // namespace ostrel::test
