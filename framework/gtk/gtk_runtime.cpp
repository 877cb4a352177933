#include "framework/gtk/gtk_runtime.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/core/app_handle.hpp"
#include "framework/core/call_source.hpp"
#include "framework/core/command_router.hpp"
#include "framework/core/host_log.hpp"
#include "framework/core/page_scripts.hpp"
#include "framework/core/scripted_dialogs.hpp"
#include "framework/gtk/glib_ptr.hpp"
#include "framework/gtk/gtk_dialogs.hpp"
#include "framework/gtk/gtk_main_thread.hpp"
#include "framework/gtk/gtk_scheme_server.hpp"
#include "framework/gtk/gtk_windows.hpp"
#include "framework/gtk/run_traces.hpp"
#include "framework/gtk/web_channel.hpp"

namespace fw::gtk {
namespace {

// The window a WebDriver session drives in automated runs.
constexpr const char* kAutomatedWindow = "main";

// How often a web process measures its own memory: once a day. The engines
// run in the page's workers, inside the web process, and WebKit measures it
// by reading /proc/self/smaps on the page's thread (by default every 30 s):
// with a large document open in a worker one reading held the window for
// 0.1-0.5 s. A machine running short of memory is still told to every web
// process by the UI process's watch of the system's memory.
constexpr double kMemoryCheckSeconds = 24 * 60 * 60;

WebKitWebContext* new_web_context() {
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new_ephemeral());
  GPtr<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free> memory(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_poll_interval(memory.get(), kMemoryCheckSeconds);
  return WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                                         "memory-pressure-settings", memory.get(), nullptr));
}

class Runtime {
 public:
  Runtime(AppBuilder& builder, const AppContext& context, RunOptions options)
      : builder_(builder), context_(context), options_(options),
        main_thread_(std::make_shared<GtkMainThread>()), windows_([this] {
          main_thread_->stop();
          gtk_main_quit();
        }) {
    // A released program takes no configuration from its environment: the
    // test switches work only in automated runs.
    const char* script = test_switch("KORVEL_DIALOG_SCRIPT");
    if (const char* log = test_switch("KORVEL_HOST_LOG")) start_host_log(log);
    if (script) {
      dialogs_ = std::make_unique<ScriptedDialogs>(script);
    } else {
      dialogs_ = std::make_unique<GtkDialogs>([this](const std::string& label) { return windows_.window_of(label); });
    }
    router_ = std::make_unique<CommandRouter>(
        builder_, ServiceEnv{context_, windows_, *dialogs_, *main_thread_, host_workers()});
    scheme_ = std::make_unique<SchemeServer>(context_, windows_, *router_, main_thread_);
  }

  Status run() {
    web_context_ = new_web_context();
    // Without the extension every call takes the URI-scheme road.
    if (const std::string extensions = web_extension_folder(options_.automation); !extensions.empty())
      webkit_web_context_set_web_extensions_directory(web_context_, extensions.c_str());
    // The page parses untrusted PDF files: keep the web process sandboxed.
    webkit_web_context_set_sandbox_enabled(web_context_, TRUE);
    scheme_->serve(web_context_);
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started", G_CALLBACK(&Runtime::on_automation_started), this);
    }

    for (const auto& definition : context_.windows) {
      if (!definition.create) continue;
      NativeWindow& created = windows_.create(definition, view_settings(definition.label));
      g_signal_connect(created.view, "user-message-received", G_CALLBACK(&Runtime::on_user_message), this);
    }

    // A request to end (a logout, kill, Ctrl+C in a terminal) closes the
    // windows as the user would: the program then ends the same way, after
    // the wait for saves in flight.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
      g_unix_signal_add(signal, &Runtime::on_end_requested, this);

    AppHandle handle(windows_, main_thread_);
    auto setup = builder_.setup()(handle);
    if (!setup) return setup;
    if (windows_.open_count() > 0) gtk_main();
    return ok_status();
  }

 private:
  // The value of a test switch, or null when it is unset, empty or the run
  // is not automated.
  const char* test_switch(const char* name) const {
    if (!options_.automation) return nullptr;
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
  }

  ViewSettings view_settings(const std::string& label) const {
    ViewSettings settings;
    settings.context = web_context_;
    settings.icon = context_.icon;
    settings.scripts.push_back(internals_script(builder_.call_key(), label));
    for (const auto& service : builder_.services()) settings.scripts.push_back(service->page_script());
    if (options_.automation) settings.automated_label = kAutomatedWindow;
    settings.developer_extras = test_switch("KORVEL_DEVTOOLS") != nullptr;
    settings.console_to_stdout = test_switch("KORVEL_CONSOLE") != nullptr;
    return settings;
  }

  static gboolean on_end_requested(gpointer data) {
    // Main thread.
    host_log({{"window", "end requested"}});
    static_cast<Runtime*>(data)->windows_.end_all();
    return G_SOURCE_CONTINUE;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<Runtime*>(data);
    const AppIdentity& identity = self->context_.identity;
    GPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), identity.name.c_str());
    webkit_application_info_set_version(info.get(), identity.version.major, identity.version.minor,
                                        identity.version.patch);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                       const NativeWindow* driven = static_cast<Runtime*>(data)->windows_.find(kAutomatedWindow);
                       return driven ? driven->view : nullptr;
                     }),
                     self);
  }

  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
    // Main thread.
    auto* self = static_cast<Runtime*>(data);
    NativeWindow* caller = self->windows_.of_view(view);
    if (!caller) return FALSE;
    try {
      return take_call_message(message, caller->label, self->main_thread_, [self, caller](MessageCall& taken) {
        const CallSource source = message_call_source(taken.key, taken.page_uri, view_address(caller->view));
        answer_failures(taken.call.responder, [&] { self->router_->route(source, taken.call); });
      });
    } catch (...) {
      // No exception may leave a GTK callback; the message goes unanswered.
      std::fprintf(stderr, "host: a call message could not be taken\n");
      return TRUE;
    }
  }

  AppBuilder& builder_;
  const AppContext& context_;
  RunOptions options_;
  std::shared_ptr<GtkMainThread> main_thread_;
  GtkWindows windows_;
  std::unique_ptr<DialogBackend> dialogs_;
  std::unique_ptr<CommandRouter> router_;
  std::unique_ptr<SchemeServer> scheme_;
  WebKitWebContext* web_context_ = nullptr;
};

}  // namespace

Status run(AppBuilder& builder, const AppContext& context, RunOptions options) {
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};
  keep_out_of_recent_files();
  Runtime runtime(builder, context, options);
  auto status = runtime.run();
  // The windows are gone; what the services still have in flight (saves
  // being written) finishes, or is undone, before the process ends.
  for (const auto& service : builder.services()) service->at_end();
  remove_sandbox_folders();
  return status;
}

}  // namespace fw::gtk
