#pragma once
// One store at one moment: its address, whether it is ready, its connection
// number and the selection's visit (none while another environment is
// selected). Answers cached for an environment (such as where its Workspace
// folder lies on this machine) hold only for the moment they were fetched for.

#include <optional>

#include <QUrl>

namespace ostrel {

struct EnvironmentMoment {
    std::optional<QUrl> url;
    bool ready = false;
    qint64 connection = 0;
    std::optional<qint64> visit;

    bool operator==(const EnvironmentMoment&) const = default;
};

} // namespace ostrel
