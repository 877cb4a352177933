#pragma once
// Where a page call comes from, as the command router checks it: the key it
// carried and whether it comes from one of the program's own pages. Each road
// a call can take answers that question from what it knows.
#include <map>
#include <string>
#include <string_view>

namespace fw {

struct CallSource {
  std::string key;             // the key the call carried
  bool from_own_page = false;  // the calling view shows one of the program's pages
};

// A call by request over the URI scheme. `headers` are the request's, names
// lower-cased; `view_address` is what the calling view shows at the time of
// the call. An Origin header, when there is one, must be the program's own.
CallSource scheme_call_source(const std::map<std::string, std::string>& headers, std::string_view view_address);

// A call by message from the web-process extension, which names the key and
// the address of the page that sent it; both that page and the calling view
// must be the program's own.
CallSource message_call_source(std::string key, std::string_view page_address, std::string_view view_address);

}  // namespace fw
