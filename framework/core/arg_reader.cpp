/*
 * Reads a call's JSON arguments key by key, giving typed values or answering the call with an
 * error. All readers made from one call share one failed flag, so the first fault answers the call
 * and every later read, nested ones included, gives none. read() finds the key, runs a converter
 * that reports a Fault (bad value, expected words, path) and hands it to wrong_type(). object()
 * and objects() build child readers that keep the outermost key and a longer path for error texts.
 */
#include "framework/core/arg_reader.hpp"

#include <limits>

namespace fw {

using nlohmann::json;

// Arguments that are not an object leave value_ null, so every key reads as absent and a required
// key answers the missing-key text.
ArgReader::ArgReader(Invoke& call)
    : ArgReader(call, call.args.is_object() ? &call.args : nullptr, "", "", std::make_shared<bool>(false)) {}

ArgReader::ArgReader(Invoke& call, const json* value, std::string top_key, std::string where,
                     std::shared_ptr<bool> failed)
    : call_(call), value_(value), top_key_(std::move(top_key)), where_(std::move(where)),
      failed_(std::move(failed)) {}

const json* ArgReader::find(std::string_view key) const {
  if (!value_ || !value_->is_object()) return nullptr;
  auto it = value_->find(key);
  return it == value_->end() ? nullptr : &*it;
}

std::string ArgReader::where(std::string_view key) const {
  return where_.empty() ? std::string(key) : where_ + "." + std::string(key);
}

// A top-level text("path") given 5 names no location; texts("paths") with a number at index 2 adds
// at `paths[2]`; a nested key adds its full path, such as `options.filters[1].name`, under the top
// key "options".
void ArgReader::wrong_type(std::string_view key, const json& value, const char* expected,
                           const std::string& at) {
  if (*failed_) return;
  *failed_ = true;
  std::string description = std::string("invalid type: ") + value.type_name() + ", expected " + expected;
  // Nested faults say where they are; a fault of a top-level value needs no more.
  if (at != key || !top_key_.empty()) description += " at `" + at + "`";
  call_.responder.error(
      invalid_args_text(call_.command, top_key_.empty() ? std::string(key) : top_key_, description));
}

void ArgReader::missing(std::string_view key) {
  if (*failed_) return;
  *failed_ = true;
  // At the top the key alone is named; nested, the whole path such as `options.name`.
  call_.responder.error(missing_key_text(call_.command, top_key_.empty() ? std::string(key) : where(key)));
}

namespace {

// A converter's report of a bad value: the value itself, words for the expected type, and its
// path, which may reach into an array element.
struct Fault {
  const json* value;
  const char* expected;
  std::string at;
};

}  // namespace

template <typename T, typename Convert>
std::optional<T> ArgReader::read(std::string_view key, bool required, Convert convert) {
  if (*failed_) return std::nullopt;
  const json* value = find(key);
  // Only optional keys treat null as absent; a required key holding null goes to the converter and
  // answers the wrong-type text, not the missing one.
  if (!value || (!required && value->is_null())) {
    if (required) missing(key);
    return std::nullopt;
  }
  std::optional<Fault> fault;
  std::optional<T> out = convert(*value, where(key), fault);
  if (fault) {
    wrong_type(key, *fault->value, fault->expected, fault->at);
    return std::nullopt;
  }
  return out;
}

namespace {

std::optional<std::string> as_text(const json& v, const std::string& at, std::optional<Fault>& fault) {
  if (!v.is_string()) {
    fault = Fault{&v, "a string", at};
    return std::nullopt;
  }
  return v.get_ref<const std::string&>();
}

std::optional<std::vector<std::string>> as_texts(const json& v, const std::string& at,
                                                 std::optional<Fault>& fault) {
  if (!v.is_array()) {
    fault = Fault{&v, "a sequence of strings", at};
    return std::nullopt;
  }
  std::vector<std::string> out;
  out.reserve(v.size());
  // The first element of another type stops the read and names its index.
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_string()) {
      fault = Fault{&v[i], "a string", at + "[" + std::to_string(i) + "]"};
      return std::nullopt;
    }
    out.push_back(v[i].get_ref<const std::string&>());
  }
  return out;
}

std::optional<bool> as_flag(const json& v, const std::string& at, std::optional<Fault>& fault) {
  if (!v.is_boolean()) {
    fault = Fault{&v, "a boolean", at};
    return std::nullopt;
  }
  return v.get<bool>();
}

// Unsigned values above the int64 maximum fall through to the fault, as do floats such as 1.5.
std::optional<std::int64_t> as_integer(const json& v, const std::string& at, std::optional<Fault>& fault) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    return v.get<std::int64_t>();
  }
  fault = Fault{&v, "an integer", at};
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ArgReader::text(std::string_view key) {
  return read<std::string>(key, true, as_text);
}
std::optional<std::vector<std::string>> ArgReader::texts(std::string_view key) {
  return read<std::vector<std::string>>(key, true, as_texts);
}
std::optional<std::int64_t> ArgReader::integer(std::string_view key) {
  return read<std::int64_t>(key, true, as_integer);
}
std::optional<std::string> ArgReader::optional_text(std::string_view key) {
  return read<std::string>(key, false, as_text);
}
std::optional<std::vector<std::string>> ArgReader::optional_texts(std::string_view key) {
  return read<std::vector<std::string>>(key, false, as_texts);
}
std::optional<bool> ArgReader::optional_flag(std::string_view key) {
  return read<bool>(key, false, as_flag);
}

// A reader is returned even when the key is absent, null or wrong: its value is null, so its keys
// read as absent, and after a fault the shared flag stops every read.
ArgReader ArgReader::object(std::string_view key) {
  const std::string top = top_key_.empty() ? std::string(key) : top_key_;
  auto value = read<const json*>(key, false, [](const json& v, const std::string& at, std::optional<Fault>& fault)
                                                 -> std::optional<const json*> {
    if (!v.is_object()) {
      fault = Fault{&v, "a map", at};
      return std::nullopt;
    }
    return &v;
  });
  return ArgReader(call_, value.value_or(nullptr), top, where(key), failed_);
}

std::vector<ArgReader> ArgReader::objects(std::string_view key) {
  std::vector<ArgReader> out;
  const std::string top = top_key_.empty() ? std::string(key) : top_key_;
  // Every element is checked before any reader is made, so one bad element gives an empty list and
  // the call is answered.
  auto list = read<const json*>(key, false, [](const json& v, const std::string& at, std::optional<Fault>& fault)
                                                -> std::optional<const json*> {
    if (!v.is_array()) {
      fault = Fault{&v, "a sequence of maps", at};
      return std::nullopt;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_object()) {
        fault = Fault{&v[i], "a map", at + "[" + std::to_string(i) + "]"};
        return std::nullopt;
      }
    }
    return &v;
  });
  if (!list) return out;
  for (std::size_t i = 0; i < (*list)->size(); ++i)
    out.push_back(ArgReader(call_, &(**list)[i], top, where(key) + "[" + std::to_string(i) + "]", failed_));
  return out;
}

void answer_unavailable(Invoke& call) {
  call.responder.error("Command " + call.command + " is not available in this program");
}

}  // namespace fw
