#include "framework/core/call_request.hpp"

#include <algorithm>

#include "framework/core/asset_protocol.hpp"

namespace fw {
namespace {

// The deepest nesting of arrays and objects in a JSON text, strings skipped.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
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

Result<nlohmann::json> parse_arguments(const std::string& command, std::string_view text) {
  if (nesting_depth(text) > kMaxArgumentDepth)
    return Error{"invalid args for command `" + command + "`: the arguments are nested too deeply"};
  auto args = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!args.is_object()) return Error{not_an_object_text(command)};
  return args;
}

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
  auto args = parse_arguments(call.command, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!args) return Error{args.error()};
  call.args = std::move(args).value();
  return call;
}

}  // namespace fw
