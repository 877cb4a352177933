#include "framework/core/call_request.hpp"

#include <algorithm>

#include "framework/core/asset_protocol.hpp"

namespace fw {
namespace {

// The deepest nesting of arrays and objects in a JSON text, strings skipped.
std::size_t nesting_depth(const Bytes& text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (std::uint8_t c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}

}  // namespace

Result<DecodedCall> decode_call(std::string_view escaped_command,
                                const std::vector<std::pair<std::string, std::string>>& headers,
                                Bytes body) {
  DecodedCall call;
  call.command = decode_uri_path(escaped_command);
  for (const auto& [name, value] : headers) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    call.headers[key] = value;
  }
  auto type = call.headers.find("content-type");
  if (type == call.headers.end() || type->second.rfind("application/json", 0) != 0) {
    call.body = std::move(body);
    return call;
  }
  if (nesting_depth(body) > kMaxArgumentDepth)
    return Error{"invalid args for command `" + call.command + "`: the arguments are nested too deeply"};
  call.args = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (!call.args.is_object()) return Error{not_an_object_text(call.command)};
  return call;
}

}  // namespace fw
