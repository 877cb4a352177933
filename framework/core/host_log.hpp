#pragma once
// A record of what the host was asked to do, one JSON object a line, written
// only when KORVEL_HOST_LOG names a file. Tests read it to see the host side.
#include <nlohmann/json.hpp>

namespace fw {

void host_log(const nlohmann::json& entry);

}  // namespace fw
