#pragma once
// One reader for a call's arguments, used by the program's own commands and
// by every service. A missing key or a value of the wrong type, nested
// options included, answers the call once with the framework's
// invalid-arguments text; nothing here throws.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/invoke.hpp"

namespace fw {

class ArgReader {
 public:
  // Reads the call's arguments object.
  explicit ArgReader(Invoke& call);

  // A key that must be present: missing answers the missing-key text, any
  // other fault (null included) the wrong-type text.
  std::optional<std::string> text(std::string_view key);
  std::optional<std::vector<std::string>> texts(std::string_view key);
  std::optional<std::int64_t> integer(std::string_view key);

  // Keys that may be left out: absent or null gives none, a value of another
  // type answers the wrong-type text (check failed()).
  std::optional<std::string> optional_text(std::string_view key);
  std::optional<std::vector<std::string>> optional_texts(std::string_view key);
  std::optional<bool> optional_flag(std::string_view key);

  // An object that may be left out; its keys are read the same way. Absent
  // or null gives a reader whose keys are all absent.
  ArgReader object(std::string_view key);
  // A list of objects that may be left out.
  std::vector<ArgReader> objects(std::string_view key);

  // True once any read answered the call with a fault; later reads give none.
  bool failed() const { return *failed_; }

 private:
  ArgReader(Invoke& call, const nlohmann::json* value, std::string top_key, std::string where,
            std::shared_ptr<bool> failed);
  const nlohmann::json* find(std::string_view key) const;
  std::string where(std::string_view key) const;
  void wrong_type(std::string_view key, const nlohmann::json& value, const char* expected,
                  const std::string& at);
  void missing(std::string_view key);
  template <typename T, typename Convert>
  std::optional<T> read(std::string_view key, bool required, Convert convert);

  Invoke& call_;
  const nlohmann::json* value_;  // the object read, or null: every key absent
  std::string top_key_;          // the call's own key this reader sits under ("" at the top)
  std::string where_;            // "options", "options.filters[1]", ...
  std::shared_ptr<bool> failed_;
};

// The full command id, for error texts.
inline std::string command_id(const std::string& service, const std::string& command) {
  return "plugin:" + service + "|" + command;
}

// The answer for a command a service has no handler for.
void answer_unavailable(Invoke& call);

}  // namespace fw
