// Fuzz target: one request of the command channel, from its escaped command
// name, headers and body, decoded and routed through the real services.
// Every call must be answered exactly once and nothing may throw. The fs
// scope refuses every path, so no file is touched; dialogs answer with a path
// taken from the input (any bytes, UTF-8 or not).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/grants.hpp"
#include "framework/core/arg_reader.hpp"
#include "framework/core/call_request.hpp"
#include "framework/core/command_router.hpp"
#include "framework/services/app_service.hpp"
#include "framework/services/dialog_service.hpp"
#include "framework/services/fs_service.hpp"
#include "framework/services/opener_service.hpp"
#include "framework/services/path_service.hpp"
#include "framework/services/window_service.hpp"
#include "tests/host/quiet_env.hpp"

namespace {

using Windows = host_test::QuietWindows;

struct Dialogs : fw::DialogBackend {
  std::string answer;
  void pick(const fw::FileDialogRequest&, std::function<void(std::optional<std::vector<std::string>>)> done) override {
    done(std::vector<std::string>{answer, answer + "/second"});
  }
  void message(const fw::MessageRequest&, std::function<void()> done) override { done(); }
  void ask(const fw::MessageRequest&, std::function<void(bool)> done) override { done(true); }
};

using Inline = host_test::RunAtOnce;

struct World {
  fw::AppContext context;
  Windows windows;
  Dialogs dialogs;
  Inline loop;
  fw::AppBuilder builder{[](fw::AppHandle&) { return fw::ok_status(); }};
  std::unique_ptr<fw::CommandRouter> router;

  World() {
    context.identity.name = "Korvel PDF Editor";
    context.folders.temp = "/tmp";
    auto acl = std::make_shared<fw::CommandAcl>(korvel::build_command_acl());
    auto urls = std::make_shared<fw::UrlScope>(korvel::build_opener_scope());
    context.command_allowed = [acl](const std::string& id, const std::string& label) {
      return acl->allowed(id, label);
    };
    context.path_allowed = [](const std::string&) { return false; };
    context.url_allowed = [urls](const std::string& url) { return urls->allowed(url); };
    builder.register_service(std::make_unique<fw::FsService>());
    builder.register_service(std::make_unique<fw::DialogService>());
    builder.register_service(std::make_unique<fw::OpenerService>([](const std::string&) { return fw::ok_status(); }));
    builder.register_service(std::make_unique<fw::PathService>());
    builder.register_service(std::make_unique<fw::WindowService>());
    builder.register_service(std::make_unique<fw::AppService>());
    // The program's own commands read their arguments the same way; they
    // are not run here (a scan of "/" would take the fuzzer's time).
    builder.command_handler([](fw::Invoke& call, fw::ServiceEnv&) {
      if (call.command == "get_file_metadata") {
        if (fw::ArgReader(call).texts("paths")) call.responder.json("[]");
        return true;
      }
      if (call.command == "scan_folder_for_pdfs") {
        if (fw::ArgReader(call).text("folderPath")) call.responder.json("[]");
        return true;
      }
      return false;
    });
    router = std::make_unique<fw::CommandRouter>(builder, fw::ServiceEnv{context, windows, dialogs, loop, loop});
  }
};

const char* const kCommands[] = {
    "plugin%3Afs%7Cread_file", "plugin%3Afs%7Cwrite_file", "plugin%3Afs%7Cstat",
    "plugin%3Afs%7Cexists", "plugin%3Afs%7Cmkdir", "plugin%3Adialog%7Copen",
    "plugin%3Adialog%7Csave", "plugin%3Adialog%7Cmessage", "plugin%3Adialog%7Cconfirm",
    "plugin%3Aopener%7Copen_url", "plugin%3Apath%7Cresolve_directory", "plugin%3Apath%7Cjoin",
    "plugin%3Awindow%7Cclose", "plugin%3Awindow%7Cis_maximized", "plugin%3Aapp%7Cname",
    "get_file_metadata", "scan_folder_for_pdfs",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World;
  FuzzedDataProvider input(data, size);
  const std::size_t pick = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kCommands));
  std::string command = pick < std::size(kCommands) ? kCommands[pick] : input.ConsumeRandomLengthString(64);
  std::vector<std::pair<std::string, std::string>> headers;
  headers.emplace_back("Korvel-Invoke-Key", world->builder.call_key());
  if (input.ConsumeBool()) headers.emplace_back("Content-Type", "application/json");
  for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n) {
    std::string name = input.ConsumeRandomLengthString(16);
    headers.emplace_back(name, input.ConsumeRandomLengthString(64));
  }
  world->dialogs.answer = input.ConsumeRandomLengthString(64);
  std::string body = input.ConsumeRemainingBytesAsString();

  auto decoded = fw::decode_call(command, headers, fw::Bytes(body.begin(), body.end()));
  if (!decoded) return 0;
  int answers = 0;
  fw::Answer last;
  const std::string name = decoded.value().command;
  const bool carries_bytes = decoded.value().carries_bytes;
  fw::Invoke call{name, "main", std::move(decoded.value().args),
                  std::move(decoded.value().body), std::move(decoded.value().headers),
                  fw::Responder([&answers, &last](fw::Answer a) {
                    ++answers;
                    last = std::move(a);
                  }),
                  false, nullptr, carries_bytes};
  try {
    world->router->route({world->builder.call_key(), true}, call);
  } catch (...) {
    std::abort();  // nothing may escape the router
  }
  if (answers != 1 && !call.responder.answered()) std::abort();  // every call is answered
  // A write that brought no bytes is refused, whatever else it brought.
  if (name == "plugin:fs|write_file" && !carries_bytes &&
      (last.kind != fw::Answer::Kind::Error || last.text.find("brought no bytes") == std::string::npos))
    std::abort();
  // A name is a command only when it is one exactly: "plugin:fs|exists\0zzz" is not "exists".
  if (name.find('\0') != std::string::npos && last.kind != fw::Answer::Kind::Error) std::abort();
  return 0;
}
