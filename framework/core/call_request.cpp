/*
 * Decodes a call that arrives as a request. The command name is percent-decoded and header names
 * are lower-cased. A body whose content type starts with application/json is parsed as the
 * arguments object; any other body is kept as raw bytes. Too-deep nesting is refused before
 * parsing, and the reader's exceptions become error texts.
 */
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
      // Brackets inside strings are not counted, escaped quotes included: ["]"] has depth 1.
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

// "(line 1, column 13): invalid string: ...": the reader's own words for
// where and what is wrong, without its prefixes or the bytes it last read
// (they may be anything).
std::string parse_fault(const nlohmann::json::parse_error& e) {
  std::string text = e.what();
  if (const auto last = text.find("; last read"); last != std::string::npos) text.erase(last);
  constexpr std::string_view kAt = "parse error at ", kSyntax = "syntax error while parsing value - ";
  const auto at = text.find(kAt);
  if (at == std::string::npos) return text;
  text.erase(0, at + kAt.size());
  const auto colon = text.find(": ");
  if (colon == std::string::npos) return text;
  std::string_view reason = std::string_view(text).substr(colon + 2);
  if (reason.substr(0, kSyntax.size()) == kSyntax) reason.remove_prefix(kSyntax.size());
  std::string out = "(";
  out.append(text, 0, colon).append("): ").append(reason);
  return out;
}

}  // namespace

Result<nlohmann::json> parse_arguments(const std::string& command, std::string_view text) {
  // Checked on the raw text, so too-deep input is refused without being parsed.
  if (nesting_depth(text) > kMaxArgumentDepth)
    return Error{"invalid args for command `" + command + "`: the arguments are nested too deeply"};
  nlohmann::json args;
  try {
    args = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    return Error{"invalid args for command `" + command + "`: the arguments are not valid JSON " + parse_fault(e)};
  } catch (const nlohmann::json::out_of_range&) {
    // The reader's only other fault: a number such as 1e400.
    return Error{"invalid args for command `" + command + "`: the arguments hold a number too large to read"};
  }
  // Valid JSON that is not an object, such as [] or 5, gets its own text.
  if (!args.is_object()) return Error{not_an_object_text(command)};
  return args;
}

std::map<std::string, std::string> headers_by_name(const std::vector<std::pair<std::string, std::string>>& headers) {
  std::map<std::string, std::string> named;
  for (const auto& [name, value] : headers) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // With a repeated name the last value wins.
    named[key] = value;
  }
  return named;
}

Result<DecodedCall> decode_call(std::string_view escaped_command,
                                const std::vector<std::pair<std::string, std::string>>& headers,
                                Bytes body) {
  DecodedCall call;
  call.command = decode_uri_path(escaped_command);
  call.headers = headers_by_name(headers);
  auto type = call.headers.find("content-type");
  // rfind at 0 is a prefix test, so "application/json; charset=utf-8" is parsed too; a missing
  // content type keeps the body as bytes.
  if (type == call.headers.end() || type->second.rfind("application/json", 0) != 0) {
    call.body = std::move(body);
    call.carries_bytes = true;
    return call;
  }
  auto args = parse_arguments(call.command, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!args) return Error{args.error()};
  call.args = std::move(args).value();
  return call;
}

}  // namespace fw
