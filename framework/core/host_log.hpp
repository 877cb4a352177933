#pragma once
// A record of what the host was asked to do, one JSON object a line. It is
// written only in automated runs that name a file for it; tests read it to
// see the host side.
#include <string>

#include <nlohmann/json.hpp>

namespace fw {

// Turns the record on, appending to the file at path. Called once, before
// any other thread runs.
void start_host_log(std::string path);

void host_log(const nlohmann::json& entry);

}  // namespace fw
