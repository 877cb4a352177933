/*
 * Starts the program: run_app registers the services and a command handler that tries
 * get_launch_files before the file commands, builds the context on an 8 MiB-stack thread, runs the
 * GTK loop and exits; the set-up step starts a detached thread that swaps the splash window for
 * the main one.
 */
#include "src/lib.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "config/build_app_context.hpp"
#include "framework/gtk/gtk_runtime.hpp"
#include "framework/services/dialog_service.hpp"
#include "framework/services/framework_services.hpp"
#include "framework/services/fs_service.hpp"
#include "framework/services/opener_service.hpp"
#include "framework/gtk/gtk_opener.hpp"
#include "src/dispatch_command.hpp"
#include "src/launch_args.hpp"

namespace korvel {
namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;

// _Exit skips exit handlers and destructors, so stderr is flushed by hand first.
[[noreturn]] void die(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// Builds the context on a thread with 8 MiB of stack reserved and waits for it.
fw::AppContext build_context_on_big_stack() {
  struct Job {
    std::optional<fw::AppContext> context;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackSize);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      +[](void* data) -> void* {
        // Context thread.
        static_cast<Job*>(data)->context = build_app_context(fw::embedded_asset_index());
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) die(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  // The join orders the thread's write of the context before it is read here.
  pthread_join(thread, nullptr);
  if (!job.context) die("building the application context failed");
  return std::move(*job.context);
}

}  // namespace

void splash_handover(fw::WebviewWindow splash, fw::WebviewWindow main) {
  // Hand-over thread. The wait is fixed, whatever the pages are doing.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  (void)splash.close();
  (void)main.show();
  (void)main.set_focus();
}

fw::Status startup_setup(fw::AppHandle& app) {
  auto splash = app.get_webview_window("splashscreen");
  if (!splash) die("the window splashscreen does not exist");
  auto main = app.get_webview_window("main");
  if (!main) die("the window main does not exist");
  // std::thread throws std::system_error when no thread can be started; the thread is detached, so
  // set-up returns without waiting the 4 s.
  try {
    std::thread(splash_handover, *splash, *main).detach();
  } catch (const std::system_error& e) {
    die(std::string("unable to start the splash hand-over thread: ") + e.what());
  }
  return fw::ok_status();
}

void run_app(const LaunchOptions& options) {
  fw::AppBuilder builder(startup_setup);
  builder.register_service(std::make_unique<fw::FsService>());
  builder.register_service(std::make_unique<fw::DialogService>());
  builder.register_service(std::make_unique<fw::OpenerService>(fw::gtk::open_with_default_handler));
  fw::register_framework_services(builder);
  // The handler lambda holds a shared pointer, so every copy of it takes from the same list.
  auto launch_files = std::make_shared<LaunchFiles>(options.files);
  builder.command_handler([launch_files](fw::Invoke& call, fw::ServiceEnv& env) {
    // || stops at the first handler that claims the call; a false from both is returned as not
    // handled.
    return answer_launch_files(call, *launch_files) || dispatch_command(call, env);
  });

  fw::AppContext context = build_context_on_big_stack();
  auto status = fw::gtk::run(builder, context, {options.automation});
  if (!status) die("error while running the application: " + status.error());
  // exit runs the normal exit handlers, unlike die's _Exit.
  std::exit(0);
}

}  // namespace korvel
