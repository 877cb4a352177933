#pragma once
// Reading a service command's arguments; a missing or mistyped key answers the
// call with the framework's invalid-arguments text.
#include <optional>
#include <string>

#include "framework/core/invoke.hpp"

namespace fw {

// The full command id, for error texts.
inline std::string command_id(const std::string& service, const std::string& command) {
  return "plugin:" + service + "|" + command;
}

template <typename T>
std::optional<T> required_arg(Invoke& call, const std::string& key) {
  auto it = call.args.find(key);
  if (it == call.args.end() || it->is_null()) {
    call.responder.error(missing_key_text(call.command, key));
    return std::nullopt;
  }
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception& e) {
    call.responder.error(invalid_args_text(call.command, key, e.what()));
    return std::nullopt;
  }
}

template <typename T>
std::optional<T> optional_arg(const Invoke& call, const std::string& key) {
  auto it = call.args.find(key);
  if (it == call.args.end() || it->is_null()) return std::nullopt;
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

inline void unavailable(Invoke& call) {
  call.responder.error("Command " + call.command + " is not available in this program");
}

}  // namespace fw
