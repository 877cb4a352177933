#include "framework/services/dialog_service.hpp"

#include "framework/services/args.hpp"

namespace fw {

std::string DialogService::page_script() const {
  return R"JS((() => {
  const host = window.__KORVEL_INTERNALS__;
  if (!host) return;
  // alert returns at once; the box stays up while the page goes on.
  window.alert = (message) => {
    host.invoke('plugin:dialog|message', { message: String(message) }).catch(() => {});
  };
  window.confirm = async (message) => {
    try {
      return (await host.invoke('plugin:dialog|confirm', { message: String(message) })) === true;
    } catch {
      return false;
    }
  };
})();
)JS";
}

FileDialogRequest parse_picker_options(const nlohmann::json& options, FileDialogRequest::Mode mode) {
  FileDialogRequest request;
  request.mode = mode;
  if (!options.is_object()) return request;
  auto text = [&](const char* key) {
    auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto flag = [&](const char* key) {
    auto it = options.find(key);
    return it != options.end() && it->is_boolean() && it->get<bool>();
  };
  request.multiple = flag("multiple");
  request.directory = flag("directory");
  request.title = text("title");
  request.default_path = text("defaultPath");
  if (auto filters = options.find("filters"); filters != options.end() && filters->is_array()) {
    for (const auto& item : *filters) {
      if (!item.is_object()) continue;
      FileFilter filter;
      filter.name = item.value("name", "");
      if (auto exts = item.find("extensions"); exts != item.end() && exts->is_array())
        for (const auto& e : *exts)
          if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
      request.filters.push_back(std::move(filter));
    }
  }
  return request;
}

namespace {

void pick(Invoke& call, ServiceEnv& env, FileDialogRequest::Mode mode) {
  auto options = call.args.find("options");
  FileDialogRequest request =
      parse_picker_options(options != call.args.end() ? *options : nlohmann::json(), mode);
  request.window_label = call.window_label;
  const bool many = mode == FileDialogRequest::Mode::Open && request.multiple;
  env.dialogs.pick(request, [responder = call.responder, many](auto paths) {
    if (!paths || paths->empty()) return responder.json("null");
    if (many) return responder.json(nlohmann::json(*paths).dump());
    responder.json(nlohmann::json(paths->front()).dump());
  });
}

MessageRequest message_request(const Invoke& call) {
  MessageRequest request;
  request.message = optional_arg<std::string>(call, "message").value_or("");
  request.title = optional_arg<std::string>(call, "title").value_or("");
  request.kind = optional_arg<std::string>(call, "kind").value_or("info");
  request.window_label = call.window_label;
  return request;
}

}  // namespace

void DialogService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  if (command == "open") return pick(call, env, FileDialogRequest::Mode::Open);
  if (command == "save") return pick(call, env, FileDialogRequest::Mode::Save);
  if (command == "message") {
    if (!required_arg<std::string>(call, "message")) return;
    env.dialogs.message(message_request(call), [responder = call.responder] { responder.json("null"); });
    return;
  }
  if (command == "confirm") {
    if (!required_arg<std::string>(call, "message")) return;
    env.dialogs.ask(message_request(call), [responder = call.responder](bool yes) {
      responder.json(yes ? "true" : "false");
    });
    return;
  }
  unavailable(call);
}

}  // namespace fw
