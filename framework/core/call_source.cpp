/*
 * Builds the CallSource the router checks, once for each road a call can take. A scheme request
 * supplies its key header and Origin header, while a message supplies the key and page address
 * that the extension names.
 */
#include "framework/core/call_source.hpp"

#include "framework/core/own_pages.hpp"
#include "framework/core/page_scripts.hpp"

namespace fw {

CallSource scheme_call_source(const std::map<std::string, std::string>& headers, std::string_view view_address) {
  CallSource source;
  auto key = headers.find(kInvokeKeyHeader);
  source.key = key == headers.end() ? "" : key->second;
  auto origin = headers.find("origin");
  // A missing Origin header still passes, and only one that is present must equal own_origin().
  // Either way, the view must show an own page.
  source.from_own_page = is_own_page(view_address) && (origin == headers.end() || origin->second == own_origin());
  return source;
}

CallSource message_call_source(std::string key, std::string_view page_address, std::string_view view_address) {
  return {std::move(key), is_own_page(view_address) && is_own_page(page_address)};
}

}  // namespace fw
