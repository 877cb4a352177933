/*
 * Shows file choosers and message boxes through GTK, each modal over the window its request names,
 * and returns at once. The answer reaches done later, from the dialog's response signal on the
 * main thread. Each method moves done to the heap and passes it to the signal as user data. The
 * response handler takes it back into a unique_ptr, so it is freed once the dialog answers. The
 * chooser's own reference is dropped in that same handler, and message boxes are destroyed before
 * done runs.
 */
#include "framework/gtk/gtk_dialogs.hpp"

#include <gtk/gtk.h>

#include <filesystem>

#include "framework/core/host_log.hpp"
#include "framework/gtk/glib_ptr.hpp"

namespace fw::gtk {
namespace {

// Holds a file dialog's callback until its response arrives.
template <typename Done>
struct Pending {
  Done done;
  bool many;
};

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      // A lone "*" extension adds a match-all pattern, so names without a dot are listed too.
      if (ext == "*") {
        gtk_file_filter_add_pattern(filter, "*");
        continue;
      }
      // GTK's patterns are case-sensitive; accept any letter case.
      std::string pattern = "*.";
      // Each letter becomes a bracket pair of both cases, and other characters stay as they are.
      // So "pdf" gives "*.[pP][dD][fF]" and "mp3" gives "*.[mM][pP]3".
      for (char c : ext) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
          pattern += '[';
          pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          pattern += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          pattern += ']';
        } else {
          pattern += c;
        }
      }
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

}  // namespace

void GtkDialogs::pick(const FileDialogRequest& request,
                      std::function<void(std::optional<std::vector<std::string>>)> done) {
  const bool save = request.mode == FileDialogRequest::Mode::Save;
  // Save wins over directory, so a save request that also asks for a folder still gets a file save
  // dialog.
  GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = request.title;
  if (title.empty()) title = save ? "Save File" : request.directory ? "Open Folder" : "Open File";
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent_(request.window_label), action, save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  // Several choices are allowed only when opening; a save dialog stays single.
  gtk_file_chooser_set_select_multiple(chooser, !save && request.multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!request.directory) add_filters(chooser, request.filters);
  if (!request.default_path.empty()) {
    std::filesystem::path suggested(request.default_path);
    // For a save, the suggestion is split: "/home/u/report.pdf" opens in "/home/u" with
    // "report.pdf" filled in as the name.
    if (save) {
      if (suggested.has_parent_path())
        gtk_file_chooser_set_current_folder(chooser, suggested.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, suggested.filename().c_str());
    } else if (std::filesystem::is_directory(suggested)) {
      gtk_file_chooser_set_current_folder(chooser, suggested.c_str());
    } else if (suggested.has_parent_path()) {
      gtk_file_chooser_set_current_folder(chooser, suggested.parent_path().c_str());
    }
  }
  host_log({{"dialog", save ? "save" : "open"}, {"title", title}, {"native", true}});

  using Done = std::function<void(std::optional<std::vector<std::string>>)>;
  auto* pending = new Pending<Done>{std::move(done), request.multiple};
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     // Main thread.
                     std::unique_ptr<Pending<Done>> pending(static_cast<Pending<Done>*>(data));
                     auto own = adopt(dialog);  // the reference the chooser was made with
                     std::optional<std::vector<std::string>> paths;
                     // Any response but accept, such as cancel or closing the chooser, leaves
                     // paths empty and so reports a cancel.
                     if (response == GTK_RESPONSE_ACCEPT) {
                       paths.emplace();
                       // GTK newly allocates the list and each name in it, so each name is copied
                       // into a string and freed, and then the list itself is freed.
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                       for (GSList* it = files; it; it = it->next) {
                         paths->emplace_back(static_cast<char*>(it->data));
                         g_free(it->data);
                       }
                       g_slist_free(files);
                     }
                     pending->done(std::move(paths));
                   }),
                   pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

namespace {

GtkWidget* message_box(GtkWindow* parent, const MessageRequest& request, GtkButtonsType buttons,
                       GtkMessageType type) {
  // The message goes through "%s", so any percent signs in it are shown as text and not read as
  // format directives.
  GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          type, buttons, "%s", request.message.c_str());
  // An empty title falls back to a fixed application title.
  gtk_window_set_title(GTK_WINDOW(box), request.title.empty() ? "Korvel PDF Editor" : request.title.c_str());
  return box;
}

// Any other kind, the empty one included, shows as information.
GtkMessageType message_type(const std::string& kind) {
  if (kind == "error") return GTK_MESSAGE_ERROR;
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  return GTK_MESSAGE_INFO;
}

}  // namespace

void GtkDialogs::message(const MessageRequest& request, std::function<void()> done) {
  host_log({{"dialog", "message"}, {"message", request.message}, {"native", true}});
  GtkWidget* box = message_box(parent_(request.window_label), request, GTK_BUTTONS_OK,
                               message_type(request.kind));
  auto* pending = new std::function<void()>(std::move(done));
  // Any button, or closing the box, counts as acknowledged; the box is destroyed before done runs.
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, int, gpointer data) {
                     std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     (*done)();
                   }),
                   pending);
  gtk_widget_show_all(box);
}

void GtkDialogs::ask(const MessageRequest& request, std::function<void(bool)> done) {
  host_log({{"dialog", "confirm"}, {"message", request.message}, {"native", true}});
  GtkWidget* box = message_box(parent_(request.window_label), request, GTK_BUTTONS_YES_NO,
                               GTK_MESSAGE_QUESTION);
  auto* pending = new std::function<void(bool)>(std::move(done));
  // Only the Yes button confirms; No or closing the box answers false.
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
                     std::unique_ptr<std::function<void(bool)>> done(
                         static_cast<std::function<void(bool)>*>(data));
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     (*done)(response == GTK_RESPONSE_YES);
                   }),
                   pending);
  gtk_widget_show_all(box);
}

}  // namespace fw::gtk
