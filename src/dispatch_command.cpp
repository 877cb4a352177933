#include "src/dispatch_command.hpp"

#include <optional>
#include <string>
#include <vector>

#include "src/file_commands.hpp"

namespace korvel {
namespace {

using nlohmann::json;

std::string wrong_type(const json& value, const char* expected) {
  return std::string("invalid type: ") + value.type_name() + ", expected " + expected;
}

// The argument under key, or none after the call was rejected.
const json* argument(fw::Invoke& call, const std::string& key) {
  if (call.args.is_object()) {
    auto it = call.args.find(key);
    if (it != call.args.end()) return &*it;
  }
  call.responder.error(fw::missing_key_text(call.command, key));
  return nullptr;
}

std::optional<std::string> text_argument(fw::Invoke& call, const std::string& key) {
  const json* value = argument(call, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    call.responder.error(fw::invalid_args_text(call.command, key, wrong_type(*value, "a string")));
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> texts_argument(fw::Invoke& call, const std::string& key) {
  const json* value = argument(call, key);
  if (!value) return std::nullopt;
  if (!value->is_array()) {
    call.responder.error(
        fw::invalid_args_text(call.command, key, wrong_type(*value, "a sequence of strings")));
    return std::nullopt;
  }
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const auto& item : *value) {
    if (!item.is_string()) {
      call.responder.error(fw::invalid_args_text(call.command, key, wrong_type(item, "a string")));
      return std::nullopt;
    }
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

}  // namespace

bool dispatch_command(fw::Invoke& call) {
  if (call.command == "get_file_metadata") {
    if (auto paths = texts_argument(call, "paths"))
      respond_document_records(get_file_metadata(*paths), call.responder);
    return true;
  }
  if (call.command == "scan_folder_for_pdfs") {
    if (auto folder = text_argument(call, "folderPath"))
      respond_document_records(scan_folder_for_pdfs(*folder), call.responder);
    return true;
  }
  return false;
}

}  // namespace korvel
