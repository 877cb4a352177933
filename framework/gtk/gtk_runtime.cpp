#include "framework/gtk/gtk_runtime.hpp"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <glib-unix.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <memory>

#include "framework/core/app_handle.hpp"
#include "framework/core/asset_protocol.hpp"
#include "framework/core/call_request.hpp"
#include "framework/core/command_router.hpp"
#include "framework/core/file_route.hpp"
#include "framework/core/host_log.hpp"
#include "framework/core/page_scripts.hpp"
#include "framework/gtk/gtk_dialogs.hpp"
#include "framework/gtk/gtk_main_thread.hpp"
#include "framework/gtk/web_channel.hpp"
#include "framework/gtk/web_view_guards.hpp"
#include "framework/gtk/gtk_request_body.hpp"
#include "framework/gtk/run_traces.hpp"
#include "framework/services/app_service.hpp"
#include "framework/services/path_service.hpp"
#include "framework/services/save_file.hpp"
#include "framework/services/scripted_dialogs.hpp"
#include "framework/services/window_service.hpp"

namespace fw::gtk {
namespace {

const std::string kOrigin = std::string(kScheme) + "://" + kHost;
constexpr std::chrono::seconds kSaveWaitAtEnd{30};

struct NativeWindow {
  std::string label;
  GtkWindow* window = nullptr;  // null once destroyed
  WebKitWebView* view = nullptr;
};

class Runtime : public WindowHost {
 public:
  Runtime(AppBuilder& builder, const AppContext& context, RunOptions options)
      : builder_(builder), context_(context), options_(options),
        main_thread_(std::make_shared<GtkMainThread>()) {
    content_security_policy_ = context.security.content_security_policy.value_or("");
    // A released program takes no configuration from its environment: the
    // test switches work only in automated runs.
    const char* script = test_switch("KORVEL_DIALOG_SCRIPT");
    if (const char* log = test_switch("KORVEL_HOST_LOG")) start_host_log(log);
    if (script) {
      dialogs_ = std::make_unique<ScriptedDialogs>(script);
    } else {
      dialogs_ = std::make_unique<GtkDialogs>([this](const std::string& label) { return window_of(label); });
    }
    // The framework's own services come after the program's.
    builder_.register_service(std::make_unique<PathService>());
    builder_.register_service(std::make_unique<WindowService>());
    builder_.register_service(std::make_unique<AppService>());
    router_ = std::make_unique<CommandRouter>(
        builder_, ServiceEnv{context_, *this, *dialogs_, *main_thread_, host_workers()});
  }

  Status run() {
    web_context_ = webkit_web_context_new_ephemeral();
    // Without the extension every call takes the URI-scheme road.
    if (const std::string extensions = web_extension_folder(options_.automation); !extensions.empty())
      webkit_web_context_set_web_extensions_directory(web_context_, extensions.c_str());
    // The page parses untrusted PDF files: keep the web process sandboxed.
    webkit_web_context_set_sandbox_enabled(web_context_, TRUE);
    webkit_web_context_register_uri_scheme(web_context_, kScheme, &Runtime::on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started", G_CALLBACK(&Runtime::on_automation_started), this);
    }

    for (const auto& definition : context_.windows) {
      if (!definition.create) continue;
      auto created = create_window(definition);
      if (!created) return created;
    }

    // A request to end (a logout, kill, Ctrl+C in a terminal) closes the
    // windows as the user would: the program then ends the same way, after
    // the wait for saves in flight.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
      g_unix_signal_add(signal, &Runtime::on_end_requested, this);

    AppHandle handle(*this, main_thread_);
    auto setup = builder_.setup()(handle);
    if (!setup) return setup;
    if (open_windows_ > 0) gtk_main();
    return ok_status();
  }

  // WindowHost, main thread.
  bool exists(const std::string& label) const override { return find(label) != nullptr; }
  Status close(const std::string& label) override {
    return with_window(label, [](GtkWindow* w) { gtk_window_close(w); }, "close");
  }
  Status show(const std::string& label) override {
    return with_window(label, [](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); }, "show");
  }
  Status focus(const std::string& label) override {
    const NativeWindow* native = find(label);
    return with_window(label, [native](GtkWindow* w) {
      gtk_window_present(w);
      gtk_widget_grab_focus(GTK_WIDGET(native->view));
    }, "focus");
  }
  Status minimize(const std::string& label) override {
    return with_window(label, [](GtkWindow* w) { gtk_window_iconify(w); }, "minimize");
  }
  Status maximize(const std::string& label) override {
    return with_window(label, [](GtkWindow* w) { gtk_window_maximize(w); }, "maximize");
  }
  Status unmaximize(const std::string& label) override {
    return with_window(label, [](GtkWindow* w) { gtk_window_unmaximize(w); }, "unmaximize");
  }
  Status toggle_maximize(const std::string& label) override {
    return with_window(label, [](GtkWindow* w) {
      if (gtk_window_is_maximized(w)) gtk_window_unmaximize(w); else gtk_window_maximize(w);
    }, "toggle_maximize");
  }
  Result<bool> is_maximized(const std::string& label) const override {
    const NativeWindow* native = find(label);
    host_log({{"window", "is_maximized"}, {"label", label}, {"found", native != nullptr}});
    if (!native) return Error{"window not found: " + label};
    return static_cast<bool>(gtk_window_is_maximized(native->window));
  }
  Status start_dragging(const std::string& label) override {
    return with_window(label, [](GtkWindow* w) {
      GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
    }, "start_dragging");
  }

 private:
  // The value of a test switch, or null when it is unset, empty or the run
  // is not automated.
  const char* test_switch(const char* name) const {
    if (!options_.automation) return nullptr;
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
  }

  const NativeWindow* find(const std::string& label) const {
    for (const auto& w : windows_)
      if (w->label == label && w->window) return w.get();
    return nullptr;
  }
  GtkWindow* window_of(const std::string& label) const {
    const NativeWindow* native = find(label);
    return native ? native->window : nullptr;
  }
  template <typename Op>
  Status with_window(const std::string& label, Op op, const char* what) {
    const NativeWindow* native = find(label);
    host_log({{"window", what}, {"label", label}, {"found", native != nullptr}});
    if (!native) return Error{"window not found: " + label};
    op(native->window);
    return ok_status();
  }

  Status create_window(const WindowDefinition& def) {
    auto native = std::make_unique<NativeWindow>();
    native->label = def.label;
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, def.title.c_str());
    gtk_window_set_default_size(window, def.width, def.height);
    if (!def.resizable) gtk_widget_set_size_request(widget, def.width, def.height);
    gtk_window_set_resizable(window, def.resizable);
    gtk_window_set_decorated(window, def.decorations);
    gtk_window_set_deletable(window, def.closable);
    gtk_window_set_keep_above(window, def.always_on_top);
    gtk_window_set_keep_below(window, def.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, def.skip_taskbar);
    gtk_window_set_accept_focus(window, def.focusable);
    gtk_window_set_focus_on_map(window, def.focus);
    if (def.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (def.maximized) gtk_window_maximize(window);
    if (def.fullscreen) gtk_window_fullscreen(window);
    if (context_.icon.rgba) {
      GdkPixbuf* icon = gdk_pixbuf_new_from_data(context_.icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8,
                                                 context_.icon.width, context_.icon.height,
                                                 context_.icon.width * 4, nullptr, nullptr);
      gtk_window_set_icon(window, icon);
      g_object_unref(icon);
    }
    if (def.transparent) {
      GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget));
      if (visual) gtk_widget_set_visual(widget, visual);
      gtk_widget_set_app_paintable(widget, TRUE);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::vector<std::string> scripts{internals_script(builder_.call_key(), def.label)};
    for (const auto& service : builder_.services()) scripts.push_back(service->page_script());
    for (const auto& source : scripts) {
      if (source.empty()) continue;
      WebKitUserScript* script = webkit_user_script_new(
          source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    const bool automated = options_.automation && def.label == "main";
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                              "user-content-manager", content,
                                              "is-controlled-by-automation", automated, nullptr));
    g_object_unref(content);
    keep_on_own_pages(view);
    set_shell_drop_handling(view, def.drag_drop_enabled);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, test_switch("KORVEL_DEVTOOLS") != nullptr);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                                test_switch("KORVEL_CONSOLE") != nullptr);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    if (def.transparent) {
      GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));

    native->window = window;
    native->view = view;
    g_signal_connect(widget, "destroy", G_CALLBACK(&Runtime::on_window_destroyed), native.get());
    g_signal_connect(view, "user-message-received", G_CALLBACK(&Runtime::on_user_message), this);
    windows_.push_back(std::move(native));
    ++open_windows_;

    std::string page = def.url;
    if (!page.empty() && page.front() == '/') page.erase(0, 1);
    webkit_web_view_load_uri(view, (kOrigin + "/" + page).c_str());
    if (def.visible) gtk_widget_show(widget);
    return ok_status();
  }

  static gboolean on_end_requested(gpointer data) {
    // Main thread.
    auto* self = static_cast<Runtime*>(data);
    host_log({{"window", "end requested"}});
    // GTK ignores a close of a window never shown (the main window behind
    // the splash screen): such a window is destroyed outright.
    for (const auto& w : self->windows_) {
      if (!w->window) continue;
      if (gtk_widget_get_realized(GTK_WIDGET(w->window)))
        gtk_window_close(w->window);
      else
        gtk_widget_destroy(GTK_WIDGET(w->window));
    }
    return G_SOURCE_CONTINUE;
  }

  static void on_window_destroyed(GtkWidget*, gpointer data) {
    // Main thread.
    auto* native = static_cast<NativeWindow*>(data);
    native->window = nullptr;
    native->view = nullptr;
    Runtime* self = current_;
    if (--self->open_windows_ == 0) {
      self->main_thread_->stop();
      gtk_main_quit();
    }
  }

  NativeWindow* window_of_view(WebKitWebView* view) {
    for (auto& w : windows_)
      if (w->view == view && w->window) return w.get();
    return nullptr;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<Runtime*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->context_.identity.name.c_str());
    webkit_application_info_set_version(info, self->context_.identity.version.major,
                                        self->context_.identity.version.minor,
                                        self->context_.identity.version.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                       auto* self = static_cast<Runtime*>(data);
                       for (auto& w : self->windows_)
                         if (w->label == "main" && w->view) return w->view;
                       return nullptr;
                     }),
                     self);
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    // Main thread. No exception may leave a GTK callback: it would end the program.
    try {
      static_cast<Runtime*>(data)->handle_request(request);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "host: a request failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "host: a request failed\n");
    }
  }

  void handle_request(WebKitURISchemeRequest* request) {
    NativeWindow* caller = window_of_view(webkit_uri_scheme_request_get_web_view(request));
    const char* address = webkit_uri_scheme_request_get_uri(request);
    // Split by hand: GLib's parser refuses malformed escapes such as "/%".
    auto target = split_request_uri(address ? address : "", kScheme);
    if (!caller || !target || target->host != kHost) {
      finish(request, 403, "text/plain; charset=utf-8", "forbidden");
      return;
    }
    const std::string& path = target->path;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (g_strcmp0(method, "POST") == 0 && path.rfind(kInvokePathPrefix, 0) == 0) {
      handle_invoke(request, *caller, path.substr(std::string(kInvokePathPrefix).size()));
      return;
    }
    if (const FileRoute* route = route_for(context_.file_routes, path)) {
      serve_routed(request, *caller, *route, path, method);
      return;
    }
    std::optional<ServedAsset> served;
    try {
      served = serve_asset(context_.assets, path);
    } catch (const std::bad_alloc&) {
      finish(request, 500, "text/plain; charset=utf-8", "internal error");
      return;
    }
    if (!served) {
      finish(request, 404, "text/plain; charset=utf-8", "not found");
      return;
    }
    host_log({{"asset", served->key}, {"window", caller->label}});
    respond(request, 200, served->content_type, std::move(served->bytes));
  }

  // A read-only route: the one file its locator names, or a 404. Found and
  // opened on a worker; WebKit then reads it as a stream, in pieces, off the
  // loop (a file stream that cannot poll is read on GIO's threads).
  void serve_routed(WebKitURISchemeRequest* request, const NativeWindow& caller, const FileRoute& route,
                    const std::string& path, const char* method) {
    // Main thread.
    if (g_strcmp0(method, "GET") != 0) {
      finish(request, 405, "text/plain; charset=utf-8", "read only");
      return;
    }
    g_object_ref(request);
    auto job = [request, main_thread = main_thread_, route = &route, path, label = caller.label] {
      // Worker thread.
      auto file = routed_file(*route, path);
      auto fd = std::make_shared<OwnedFd>(file ? ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1);
      struct stat st {};
      if (fd->get() >= 0 && (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode))) *fd = OwnedFd();
      host_log({{"route", path}, {"window", label}, {"found", fd->get() >= 0}, {"file", file ? file->path : ""}});
      auto posted = main_thread->post([request, fd, type = file ? file->content_type : "", size = st.st_size] {
        // Main thread.
        if (fd->get() < 0) {
          finish(request, 404, "text/plain; charset=utf-8", "not found");
        } else {
          GInputStream* stream = g_unix_input_stream_new(fd->release(), TRUE);
          respond_stream(request, 200, type, stream, size);
          g_object_unref(stream);
        }
        g_object_unref(request);
      });
      if (!posted) g_object_unref(request);
    };
    if (auto queued = host_workers().run(std::move(job)); !queued) {
      finish(request, 503, "text/plain; charset=utf-8", queued.error());
      g_object_unref(request);
    }
  }

  // A page call: the body is read without holding the loop, decoded on a
  // worker, and routed back here on the main thread.
  void handle_invoke(WebKitURISchemeRequest* request, NativeWindow& caller, const std::string& encoded) {
    // Main thread.
    host_log({{"call", decode_uri_path(encoded)}, {"via", "scheme"}});
    Responder responder = responder_for(request);
    answer_failures(responder, [&] {
      std::vector<std::pair<std::string, std::string>> headers;
      if (SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(soup, +[](const char* name, const char* value, gpointer data) {
          static_cast<std::vector<std::pair<std::string, std::string>>*>(data)->emplace_back(name, value);
        }, &headers);
      }
      // Whether the caller shows one of the program's own pages is asked now,
      // when the call is made.
      PendingCall pending{encoded, caller.label, shows_own_page(caller), std::move(headers), std::nullopt};
      // Calls with JSON arguments are routed in the order the page sent them
      // (an alert before the confirm after it); raw bodies carry file bytes
      // and go as soon as they are read.
      for (const auto& [name, value] : pending.headers)
        if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0 && value.rfind("application/json", 0) == 0)
          pending.turn = json_calls_arrived_++;
      const auto turn = pending.turn;
      try {
        read_request_body(request, [this, responder, pending = std::move(pending)](Result<BodyChunks> body) mutable {
          // Main thread.
          if (!body) {
            responder.error(body.error());
            return take_turn(pending.turn, [] {});
          }
          decode_off_the_loop(std::move(pending), std::move(body).value(), responder);
        });
      } catch (...) {
        take_turn(turn, [] {});
        throw;
      }
    });
  }

  struct PendingCall {
    std::string encoded_command;
    std::string window_label;
    bool own_page;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::uint64_t> turn;  // place among the JSON calls, if one
  };

  void decode_off_the_loop(PendingCall pending, BodyChunks chunks, const Responder& responder) {
    // Main thread.
    auto main_thread = main_thread_;
    const auto turn = pending.turn;
    auto job = [this, main_thread, responder, pending = std::move(pending), chunks = std::move(chunks)]() mutable {
      // Worker thread.
      std::shared_ptr<DecodedCall> call;
      answer_failures(responder, [&] {
        auto decoded = decode_call(pending.encoded_command, pending.headers, join_body(std::move(chunks)));
        if (!decoded) return responder.error(decoded.error());
        call = std::make_shared<DecodedCall>(std::move(decoded).value());
      });
      // Runs only while the loop runs, so the runtime is still there.
      (void)main_thread->post([this, responder, call, pending = std::move(pending)] {
        // Main thread. The route may wait for its turn: it holds its own copies.
        auto route = [this, responder, call, label = pending.window_label, own_page = pending.own_page] {
          if (!call) return;
          answer_failures(responder, [&] { route_decoded(std::move(*call), label, own_page, responder); });
        };
        take_turn(pending.turn, std::move(route));
      });
    };
    auto queued = host_workers().run(std::move(job));
    if (!queued) {
      responder.error(queued.error());
      take_turn(turn, [] {});
    }
  }

  // Runs route now, or once every JSON call that came before has had its turn.
  template <typename Route>
  void take_turn(std::optional<std::uint64_t> turn, Route&& route) {
    // Main thread.
    if (!turn) return route();
    if (*turn != json_calls_routed_) {
      waiting_turns_.emplace(*turn, std::forward<Route>(route));
      return;
    }
    route();
    ++json_calls_routed_;
    for (auto next = waiting_turns_.begin(); next != waiting_turns_.end() && next->first == json_calls_routed_;
         next = waiting_turns_.begin()) {
      auto waiting = std::move(next->second);
      waiting_turns_.erase(next);
      waiting();
      ++json_calls_routed_;
    }
  }

  void route_decoded(DecodedCall decoded, const std::string& label, bool own_page, const Responder& responder) {
    CallSource source;
    auto key = decoded.headers.find(kInvokeKeyHeader);
    source.key = key == decoded.headers.end() ? "" : key->second;
    auto origin = decoded.headers.find("origin");
    source.from_own_page = own_page && (origin == decoded.headers.end() || origin->second == kOrigin);
    Invoke call{std::move(decoded.command), label, std::move(decoded.args), std::move(decoded.body),
                std::move(decoded.headers), responder, false, nullptr, decoded.carries_bytes};
    router_->route(source, call);
  }

  // Answers finish the request on the main loop, from whichever thread answers.
  Responder responder_for(WebKitURISchemeRequest* request) {
    g_object_ref(request);
    auto main_thread = main_thread_;
    return Responder([request, main_thread](Answer answer) {
      // Any thread.
      auto shared = std::make_shared<Answer>(std::move(answer));
      auto posted = main_thread->post([request, shared] {
        // Main thread.
        finish_answer(request, std::move(*shared));
        g_object_unref(request);
      });
      if (!posted) g_object_unref(request);
    });
  }

  // The caller's web view must show one of the program's own pages.
  static bool shows_own_page(const NativeWindow& caller) {
    const char* page = webkit_web_view_get_uri(caller.view);
    return page && std::string(page).rfind(kOrigin + "/", 0) == 0;
  }

  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
    // Main thread.
    auto* self = static_cast<Runtime*>(data);
    NativeWindow* caller = self->window_of_view(view);
    if (!caller) return FALSE;
    try {
      return take_call_message(message, caller->label, self->main_thread_, [self, caller](MessageCall& taken) {
        CallSource source{taken.key, shows_own_page(*caller) && taken.page_uri.rfind(kOrigin + "/", 0) == 0};
        answer_failures(taken.call.responder, [&] { self->router_->route(source, taken.call); });
      });
    } catch (...) {
      // No exception may leave a GTK callback; the message goes unanswered.
      std::fprintf(stderr, "host: a call message could not be taken\n");
      return TRUE;
    }
  }

  static void finish_answer(WebKitURISchemeRequest* request, Answer answer) {
    switch (answer.kind) {
      case Answer::Kind::Json:
        return finish(request, 200, "application/json", answer.text);
      case Answer::Kind::Text:
        return finish(request, 200, "text/plain; charset=utf-8", answer.text);
      case Answer::Kind::Bytes:
        return respond(request, 200, "application/octet-stream", std::move(answer.bytes));
      case Answer::Kind::Error:
        return finish(request, 400, "text/plain; charset=utf-8", answer.text);
      case Answer::Kind::File:
        // This road never asks for files.
        return finish(request, 500, "text/plain; charset=utf-8", "a file answer cannot travel here");
    }
  }

  static void finish(WebKitURISchemeRequest* request, int status, const std::string& type,
                     const std::string& text) {
    respond(request, status, type, Bytes(text.begin(), text.end()));
  }

  static void respond(WebKitURISchemeRequest* request, int status, const std::string& type, Bytes bytes) {
    auto* owned = new Bytes(std::move(bytes));
    GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              +[](gpointer p) { delete static_cast<Bytes*>(p); }, owned);
    const gsize size = g_bytes_get_size(data);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    g_bytes_unref(data);
    respond_stream(request, status, type, stream, static_cast<gint64>(size));
    g_object_unref(stream);
  }

  static void respond_stream(WebKitURISchemeRequest* request, int status, const std::string& type,
                             GInputStream* stream, gint64 size) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // fetch() sees the content type only through the header list.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kOrigin.c_str());
    // On every response: documents and worker scripts each take the policy of their own.
    if (!content_security_policy_.empty())
      soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy_.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }

 public:
  static Runtime* current_;
  static std::string content_security_policy_;

 private:
  AppBuilder& builder_;
  const AppContext& context_;
  RunOptions options_;
  std::shared_ptr<GtkMainThread> main_thread_;
  std::unique_ptr<DialogBackend> dialogs_;
  std::unique_ptr<CommandRouter> router_;
  WebKitWebContext* web_context_ = nullptr;
  std::vector<std::unique_ptr<NativeWindow>> windows_;
  int open_windows_ = 0;
  std::uint64_t json_calls_arrived_ = 0;
  std::uint64_t json_calls_routed_ = 0;
  std::map<std::uint64_t, std::function<void()>> waiting_turns_;
};

Runtime* Runtime::current_ = nullptr;
std::string Runtime::content_security_policy_;

}  // namespace

Status run(AppBuilder& builder, const AppContext& context, RunOptions options) {
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};
  keep_out_of_recent_files();
  Runtime runtime(builder, context, options);
  Runtime::current_ = &runtime;
  auto status = runtime.run();
  Runtime::current_ = nullptr;
  // The windows are gone; saves still being written finish (or are undone)
  // before the process ends.
  finish_saves(kSaveWaitAtEnd);
  remove_sandbox_folders();
  return status;
}

}  // namespace fw::gtk
