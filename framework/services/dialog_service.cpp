/*
 * Turns the page's dialog commands into requests for native dialogs and answers each call once its
 * dialog closes. Open and save share one path: the options are read into a FileDialogRequest, and
 * the chosen paths come back as null, one JSON string, or an array for a multiple open, after each
 * is checked to be valid UTF-8. Message and confirm read a message with an optional title and
 * kind, then answer null or a boolean.
 */
#include "framework/services/dialog_service.hpp"

#include "framework/core/utf8.hpp"
#include "framework/scripts/page_script_sources.hpp"

namespace fw {

std::string DialogService::page_script() const {
  return std::string(scripts::dialog);
}

FileDialogRequest parse_picker_options(ArgReader options, FileDialogRequest::Mode mode) {
  FileDialogRequest request;
  request.mode = mode;
  // Missing flags and texts fall back to false or empty text, and a filter without extensions
  // keeps an empty list.
  request.multiple = options.optional_flag("multiple").value_or(false);
  request.directory = options.optional_flag("directory").value_or(false);
  request.title = options.optional_text("title").value_or("");
  request.default_path = options.optional_text("defaultPath").value_or("");
  for (auto& item : options.objects("filters")) {
    FileFilter filter;
    filter.name = item.optional_text("name").value_or("");
    filter.extensions = item.optional_texts("extensions").value_or(std::vector<std::string>{});
    request.filters.push_back(std::move(filter));
  }
  return request;
}

namespace {

// Paths go to the page as JSON text, which holds only Unicode: a name that
// is not valid UTF-8 could not come back to the host unchanged.
std::optional<std::string> invalid_name(const std::vector<std::string>& paths) {
  for (const auto& p : paths)
    if (!is_valid_utf8(p)) return p;
  return std::nullopt;
}

void pick(Invoke& call, ServiceEnv& env, FileDialogRequest::Mode mode) {
  ArgReader args(call);
  FileDialogRequest request = parse_picker_options(args.object("options"), mode);
  // A mistyped option has already answered the call with its fault, so no dialog is opened and
  // nothing more is sent.
  if (args.failed()) return;
  request.window_label = call.window_label;
  // Only an open with multiple set answers an array; a save, or an open of one file, answers the
  // first path alone as a string.
  const bool many = mode == FileDialogRequest::Mode::Open && request.multiple;
  env.dialogs.pick(request, [responder = call.responder, many](auto paths) {
    answer_failures(responder, [&] {
      // A cancelled dialog, or one that gave no paths, answers null rather than an error.
      if (!paths || paths->empty()) return responder.json("null");
      if (auto bad = invalid_name(*paths))
        return responder.error("the file name is not valid UTF-8: " + valid_utf8(*bad));
      if (many) return responder.json(nlohmann::json(*paths).dump());
      responder.json(nlohmann::json(paths->front()).dump());
    });
  });
}

// The message and its optional title and kind; none after a fault was answered.
std::optional<MessageRequest> message_request(Invoke& call) {
  ArgReader args(call);
  MessageRequest request;
  request.message = args.text("message").value_or("");
  request.title = args.optional_text("title").value_or("");
  // The kind is info when the page gives none.
  request.kind = args.optional_text("kind").value_or("info");
  request.window_label = call.window_label;
  if (args.failed()) return std::nullopt;
  return request;
}

}  // namespace

void DialogService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  if (command == "open") return pick(call, env, FileDialogRequest::Mode::Open);
  if (command == "save") return pick(call, env, FileDialogRequest::Mode::Save);
  if (command == "message") {
    auto request = message_request(call);
    if (!request) return;
    env.dialogs.message(*request, [responder = call.responder] { responder.json("null"); });
    return;
  }
  if (command == "confirm") {
    auto request = message_request(call);
    if (!request) return;
    env.dialogs.ask(*request, [responder = call.responder](bool yes) {
      responder.json(yes ? "true" : "false");
    });
    return;
  }
  answer_unavailable(call);
}

}  // namespace fw
