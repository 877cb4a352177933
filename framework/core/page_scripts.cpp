/*
 * Fills the embedded internals script with the call key and window label. Each is written as a
 * JSON string literal, so quotes and backslashes in them cannot break the script.
 */
#include "framework/core/page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "framework/scripts/page_script_sources.hpp"

namespace fw {

namespace {
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains the placeholder is
  // not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

std::string internals_script(const std::string& call_key, const std::string& window_label) {
  std::string script(scripts::internals);
  replace_all(script, "__KORVEL_CALL_KEY__", nlohmann::json(call_key).dump());
  replace_all(script, "__KORVEL_WINDOW_LABEL__", nlohmann::json(window_label).dump());
  return script;
}

}  // namespace fw
