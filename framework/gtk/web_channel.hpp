#pragma once
// The host end of the fast road for page calls: user messages from the
// program's web-process extension (web_extension.cpp), which carry file
// bytes as descriptors instead of through the URI-scheme reader.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/core/command_router.hpp"
#include "framework/core/invoke.hpp"
#include "framework/core/main_thread.hpp"

namespace fw::gtk {

// The folder holding the extension: beside the program in a build tree, or
// where it is installed under the program's prefix. Empty when it is not
// there, or (with test_switches, in automated runs only) KORVEL_WEB_CHANNEL
// is "off": then every call takes the URI-scheme road.
std::string web_extension_folder(bool test_switches);

struct MessageCall {
  Invoke call;
  std::string key;       // the per-launch key the call carried
  std::string page_uri;  // the address of the page that sent it
};

// Takes a call message from the page of `window_label`'s window: false when
// the message is not a call. A call whose body or arguments cannot be read is
// answered with an error here; every other one goes to `route`. Either way
// the answer is the message's reply, sent on the main thread.
bool take_call_message(WebKitUserMessage* message, const std::string& window_label,
                       std::shared_ptr<MainThread> main_thread, const std::function<void(MessageCall&)>& route);

}  // namespace fw::gtk
