#pragma once
// Turning one request of the command channel into a call: the escaped
// command name from the address, the headers and the body. Pure: the
// backend reads the request, this decides what it means.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/invoke.hpp"
#include "framework/core/result.hpp"

namespace fw {

struct DecodedCall {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  Bytes body;  // raw-body calls only
  bool carries_bytes = false;  // the body is bytes, not JSON arguments
  std::map<std::string, std::string> headers;  // names lower-cased
};

// Deeper JSON than this is refused before it is parsed: nothing the program
// sends comes near it, and deep values cost stack elsewhere.
inline constexpr std::size_t kMaxArgumentDepth = 64;

// Arguments sent as JSON text: one JSON object, not nested too deeply. The
// error names the command.
Result<nlohmann::json> parse_arguments(const std::string& command, std::string_view text);

// The headers by name, names lower-cased.
std::map<std::string, std::string> headers_by_name(const std::vector<std::pair<std::string, std::string>>& headers);

// A body sent as application/json becomes the arguments and must be one
// JSON object; any other body stays raw bytes with empty arguments. The
// error names the command.
Result<DecodedCall> decode_call(std::string_view escaped_command,
                                const std::vector<std::pair<std::string, std::string>>& headers,
                                Bytes body);

}  // namespace fw
