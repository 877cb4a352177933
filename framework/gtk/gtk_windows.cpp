/*
 * Builds and tracks the program's GTK windows, each a toplevel window holding a single web view
 * that loads a page under own_origin(). create makes the window through new_window and the view
 * through new_view, keeps a heap-held NativeWindow in windows_ and counts it in open_. The destroy
 * handler nulls that entry's pointers and runs last_closed_ when open_ reaches zero; the entry
 * stays in windows_, but every lookup skips it from then on. Each WindowHost operation but exists
 * and is_maximized goes through with_window, which logs the request and fails on an unknown or
 * closed label.
 */
#include "framework/gtk/gtk_windows.hpp"

#include <gtk/gtk.h>

#include "framework/core/graphics_device.hpp"
#include "framework/core/host_log.hpp"
#include "framework/core/own_pages.hpp"
#include "framework/gtk/glib_ptr.hpp"
#include "framework/gtk/web_view_guards.hpp"

namespace fw::gtk {
namespace {

using UserScriptPtr = GPtr<WebKitUserScript, webkit_user_script_unref>;

// With no pixel data the window keeps GTK's default icon. The pixbuf wraps the caller's RGBA bytes
// in place, with no destroy function, at 8 bits a channel with alpha and rows of width * 4 bytes:
// a 32-pixel-wide icon has 128-byte rows.
void set_icon(GtkWindow* window, const WindowIcon& icon) {
  if (!icon.rgba) return;
  auto pixbuf = adopt(gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                               icon.width * 4, nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

GtkWindow* new_window(const WindowDefinition& def, const WindowIcon& icon) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, def.title.c_str());
  gtk_window_set_default_size(window, def.width, def.height);
  // A fixed-size window also gets its size as a size request, so GTK cannot shrink it below the
  // definition's width and height.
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
  set_icon(window, icon);
  // A transparent window takes the screen's RGBA visual when there is one and is app-paintable so
  // GTK does not paint its own background; without an RGBA visual it stays opaque. The view's
  // clear background below completes it.
  if (def.transparent) {
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget));
    if (visual) gtk_widget_set_visual(widget, visual);
    gtk_widget_set_app_paintable(widget, TRUE);
  }
  return window;
}

// Each view gets a user content manager of its own, holding the page scripts in the order of
// settings.scripts, each injected into the top frame only, at document start.
WebKitWebView* new_view(const WindowDefinition& def, const ViewSettings& settings) {
  auto content = adopt(webkit_user_content_manager_new());
  for (const auto& source : settings.scripts) {
    if (source.empty()) continue;
    // UserScriptPtr releases this reference at the end of each turn, after the script has been
    // added to the content manager.
    UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  // Only the window whose label equals automated_label is marked as driven by automation; an empty
  // automated_label marks none, not even a window whose label is empty.
  const bool automated = !settings.automated_label.empty() && def.label == settings.automated_label;
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", settings.context,
                                            "user-content-manager", content.get(),
                                            "is-controlled-by-automation", automated, nullptr));
  keep_on_own_pages(view);
  set_shell_drop_handling(view, def.drag_drop_enabled);
  WebKitSettings* web_settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(web_settings, settings.developer_extras);
  webkit_settings_set_enable_write_console_messages_to_stdout(web_settings, settings.console_to_stdout);
  // Script on a page cannot open new windows by itself.
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
  // Without a graphics card the page is painted straight into the window:
  // composited through software OpenGL, the layers of the drawn pages stayed in
  // the rasterizer's memory (300-400 MB more after a walk through a long
  // manual), and a turning spinner took half a core instead of a twentieth.
  if (!has_render_node())
    webkit_settings_set_hardware_acceleration_policy(web_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (def.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  return view;
}

}  // namespace

// The window is built first, then put in a group of its own, then filled with its view; only after
// the entry is recorded does the page start loading, and the window is shown last if visible.
NativeWindow& GtkWindows::create(const WindowDefinition& def, const ViewSettings& settings) {
  auto native = std::make_unique<NativeWindow>();
  native->label = def.label;
  native->owner = this;
  GtkWindow* window = new_window(def, settings.icon);
  // A group of its own: a modal dialog then holds only the window it belongs
  // to. In one shared group GTK drops every other window's close while a
  // dialog is up, and a splash screen left that way kept the program running.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, window);
  g_object_unref(group);  // the window holds it
  WebKitWebView* view = new_view(def, settings);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));

  native->window = window;
  native->view = view;
  // The NativeWindow lives on the heap, so the pointer given to the destroy handler stays valid as
  // windows_ grows.
  g_signal_connect(window, "destroy", G_CALLBACK(&GtkWindows::on_destroyed), native.get());
  windows_.push_back(std::move(native));
  ++open_;

  std::string page = def.url;
  // Only one leading slash is dropped, so "/index.html" and "index.html" both load own_origin() +
  // "/index.html".
  if (!page.empty() && page.front() == '/') page.erase(0, 1);
  webkit_web_view_load_uri(view, (own_origin() + "/" + page).c_str());
  // An invisible window still loads its page; show can bring it up later.
  if (def.visible) gtk_widget_show(GTK_WIDGET(window));
  return *windows_.back();
}

// Returns the first entry with this label whose window is still alive, so a label reused after its
// window closed finds the new window.
const NativeWindow* GtkWindows::find(const std::string& label) const {
  for (const auto& w : windows_)
    if (w->label == label && w->window) return w.get();
  return nullptr;
}

// Same rule as find, matched on the view pointer; a destroyed window's view is null and never
// matches.
NativeWindow* GtkWindows::of_view(WebKitWebView* view) {
  for (auto& w : windows_)
    if (w->view == view && w->window) return w.get();
  return nullptr;
}

GtkWindow* GtkWindows::window_of(const std::string& label) const {
  const NativeWindow* native = find(label);
  return native ? native->window : nullptr;
}

void GtkWindows::end_all() {
  // GTK ignores a close of a window never shown (the main window behind
  // the splash screen): such a window is destroyed outright.
  for (const auto& w : windows_) {
    // Entries whose window is already destroyed are skipped.
    if (!w->window) continue;
    if (gtk_widget_get_realized(GTK_WIDGET(w->window)))
      gtk_window_close(w->window);
    else
      gtk_widget_destroy(GTK_WIDGET(w->window));
  }
}

// Runs once per window, when GTK destroys it. The entry's pointers are nulled so find and of_view
// pass over it, and the last destroy, taking open_ to zero, runs last_closed_.
void GtkWindows::on_destroyed(GtkWidget*, gpointer data) {
  // Main thread.
  auto* native = static_cast<NativeWindow*>(data);
  native->window = nullptr;
  native->view = nullptr;
  GtkWindows* self = native->owner;
  if (--self->open_ == 0) self->last_closed_();
}

// Every call logs the operation name, the label and whether the window was found; op runs only on
// a window still open.
template <typename Op>
Status GtkWindows::with_window(const std::string& label, Op op, const char* what) {
  const NativeWindow* native = find(label);
  host_log({{"window", what}, {"label", label}, {"found", native != nullptr}});
  if (!native) return Error{"window not found: " + label};
  op(*native);
  return ok_status();
}

Status GtkWindows::close(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) { gtk_window_close(w.window); }, "close");
}
Status GtkWindows::show(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) { gtk_widget_show(GTK_WIDGET(w.window)); }, "show");
}
Status GtkWindows::focus(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) {
    gtk_window_present(w.window);
    gtk_widget_grab_focus(GTK_WIDGET(w.view));
  }, "focus");
}
Status GtkWindows::minimize(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) { gtk_window_iconify(w.window); }, "minimize");
}
Status GtkWindows::maximize(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) { gtk_window_maximize(w.window); }, "maximize");
}
Status GtkWindows::unmaximize(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) { gtk_window_unmaximize(w.window); }, "unmaximize");
}
Status GtkWindows::toggle_maximize(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) {
    if (gtk_window_is_maximized(w.window)) gtk_window_unmaximize(w.window); else gtk_window_maximize(w.window);
  }, "toggle_maximize");
}
// Logged the same way as with_window, but answers with the window's maximized state.
Result<bool> GtkWindows::is_maximized(const std::string& label) const {
  const NativeWindow* native = find(label);
  host_log({{"window", "is_maximized"}, {"label", label}, {"found", native != nullptr}});
  if (!native) return Error{"window not found: " + label};
  return static_cast<bool>(gtk_window_is_maximized(native->window));
}
// The drag starts from where the default seat's pointer is now, as a move drag with button 1 at
// the current time.
Status GtkWindows::start_dragging(const std::string& label) {
  return with_window(label, [](const NativeWindow& w) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(w.window, 1, x, y, GDK_CURRENT_TIME);
  }, "start_dragging");
}

// A null view, as after its window is destroyed, or a view without an address gives an empty
// string.
std::string view_address(WebKitWebView* view) {
  const char* address = view ? webkit_web_view_get_uri(view) : nullptr;
  return address ? address : "";
}

}  // namespace fw::gtk
