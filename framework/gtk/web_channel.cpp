/*
 * Takes page calls sent as WebKit user messages by the web-process extension and answers them.
 * take_call_message checks the message's name and parameter type, unpacks command, key, page
 * address and headers, reads either JSON arguments or a sealed memory file passed by descriptor,
 * and hands a MessageCall to route. The Responder from replying_to keeps a reference on the
 * message, turns each Answer into a Reply on whichever thread answers, and posts send_reply to the
 * main thread, where that reference is dropped. web_extension_folder finds the folder holding the
 * extension library.
 */
#include "framework/gtk/web_channel.hpp"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "framework/core/call_request.hpp"
#include "framework/core/host_log.hpp"
#include "framework/core/memory_file.hpp"
#include "framework/gtk/web_channel_protocol.hpp"

#ifndef KORVEL_WEB_EXTENSION_DIR
// With no folder set at build time, the second place web_extension_folder tries is the program's
// prefix itself.
#define KORVEL_WEB_EXTENSION_DIR ""
#endif

namespace fw::gtk {
namespace {

constexpr const char* kExtensionFile = "libkorvel-web-channel.so";

// What goes back to the page, put together on the answering thread.
struct Reply {
  // The message name; text is filled for text replies, size and file only for file replies.
  std::string name;
  std::string text;
  std::uint64_t size = 0;
  std::shared_ptr<const OwnedFd> file;
};

Reply text_reply(const char* name, std::string text) { return {name, std::move(text), 0, nullptr}; }

// JSON, text and error answers become text replies under their channel names; a file answer passes
// its descriptor and size on. Bytes are copied once into a sealed memory file and sent as a file
// reply, and failing to make that file sends its error text instead.
Reply reply_for(Answer answer) {
  switch (answer.kind) {
    case Answer::Kind::Json:
      return text_reply(channel::kJson, std::move(answer.text));
    case Answer::Kind::Text:
      return text_reply(channel::kText, std::move(answer.text));
    case Answer::Kind::Error:
      return text_reply(channel::kError, std::move(answer.text));
    case Answer::Kind::File:
      return {channel::kFile, {}, answer.file_size, answer.file};
    case Answer::Kind::Bytes: {
      // Bytes cross as a memory file too: one copy here, none on the way.
      auto file = sealed_memory_file(answer.bytes);
      if (!file) return text_reply(channel::kError, file.error());
      return {channel::kFile, {}, answer.bytes.size(), std::make_shared<const OwnedFd>(std::move(file).value())};
    }
  }
  return text_reply(channel::kError, "unknown answer");
}

void send_reply(WebKitUserMessage* message, const Reply& reply) {
  WebKitUserMessage* answer = nullptr;
  // A file crosses in a descriptor list, with its size as an unsigned 64-bit number; when the
  // descriptor cannot be appended the page gets an error text instead.
  if (reply.file) {
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
    if (g_unix_fd_list_append(fds, reply.file->get(), nullptr) < 0) {
      answer = webkit_user_message_new(channel::kError, g_variant_new("(s)", "cannot pass the file to the page"));
    } else {
      answer = webkit_user_message_new_with_fd_list(channel::kFile, g_variant_new("(t)", reply.size), fds);
    }
  } else {
    // GVariant texts must be UTF-8; the host's texts are, but guard anyway.
    g_autofree char* text = g_utf8_make_valid(reply.text.c_str(), static_cast<gssize>(reply.text.size()));
    answer = webkit_user_message_new(reply.name.c_str(), g_variant_new("(s)", text));
  }
  webkit_user_message_send_reply(message, answer);
}

Responder replying_to(WebKitUserMessage* message, std::shared_ptr<MainThread> main_thread) {
  // This reference keeps the message alive until its reply is sent on the main loop, or is dropped
  // at once when the post is refused, in which case no reply goes out.
  g_object_ref(message);
  return Responder([message, main_thread](Answer answer) {
    // Any thread: the reply is sent on the main loop.
    auto reply = std::make_shared<Reply>(reply_for(std::move(answer)));
    auto posted = main_thread->post([message, reply] {
      send_reply(message, *reply);
      g_object_unref(message);
    });
    if (!posted) g_object_unref(message);
  });
}

// The text is parsed without exceptions; anything but a JSON object gives no headers and
// non-string values are skipped. Names are lowercased, so a later name differing only in case
// overwrites an earlier one: {"Accept":"a","accept":"b"} gives accept = "b".
std::map<std::string, std::string> read_headers(const char* json_text) {
  std::map<std::string, std::string> headers;
  auto json = nlohmann::json::parse(json_text, nullptr, false);
  if (!json.is_object()) return headers;
  for (const auto& [name, value] : json.items()) {
    if (!value.is_string()) continue;
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    headers[key] = value.get<std::string>();
  }
  return headers;
}

}  // namespace

// The environment switch is read only with test_switches; otherwise it is ignored.
std::string web_extension_folder(bool test_switches) {
  if (const char* setting = test_switches ? std::getenv("KORVEL_WEB_CHANNEL") : nullptr;
      setting && std::string(setting) == "off")
    return {};
  std::error_code ec;
  // The program's own path comes from /proc/self/exe; if it cannot be read there is no extension.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // Beside the program in a build tree; installed, under the prefix the
  // program itself sits in (KORVEL_WEB_EXTENSION_DIR is relative to it).
  const std::vector<std::filesystem::path> places{program.parent_path() / "web-extension",
                                                  program.parent_path().parent_path() / KORVEL_WEB_EXTENSION_DIR};
  for (const auto& place : places)
    if (std::filesystem::is_regular_file(place / kExtensionFile, ec)) return place.string();
  return {};
}

bool take_call_message(WebKitUserMessage* message, const std::string& window_label,
                       std::shared_ptr<MainThread> main_thread, const std::function<void(MessageCall&)>& route) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // Any other message name, no parameters or another parameter type: false, and the message is
  // left untouched.
  if (g_strcmp0(webkit_user_message_get_name(message), channel::kCall) != 0 || !parameters ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::kCallType)))
    return false;
  const char *command, *key, *page, *headers, *args;
  gboolean has_body = FALSE;
  // Borrowed texts: they live as long as the message.
  g_variant_get(parameters, "(&s&s&s&s&sb)", &command, &key, &page, &headers, &args, &has_body);
  // The call starts with empty arguments and with the responder that answers through this message.
  MessageCall taken{Invoke{command, window_label, nlohmann::json::object(), {}, read_headers(headers),
                           replying_to(message, std::move(main_thread)), true, nullptr},
                    key, page};
  Invoke& call = taken.call;
  host_log({{"call", call.command}, {"via", "message"}});
  if (has_body) {
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    // A body must come as exactly one descriptor; any other count, or a descriptor that cannot be
    // mapped, is answered with an error and still counts as taken.
    OwnedFd fd(fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1);
    auto view = fd.get() >= 0 ? SealedView::map(fd.get()) : Result<std::shared_ptr<const SealedView>>(Error{"no body came with the call"});
    if (!view) {
      call.responder.error("cannot read the body of command `" + call.command + "`: " + view.error());
      return true;
    }
    call.sealed_body = std::move(view).value();
    call.carries_bytes = true;
  } else {
    // Without a body the arguments are parsed from the JSON text; a parse failure is answered with
    // its error.
    auto parsed = parse_arguments(call.command, args);
    if (!parsed) {
      call.responder.error(parsed.error());
      return true;
    }
    call.args = std::move(parsed).value();
  }
  route(taken);
  return true;
}

}  // namespace fw::gtk
