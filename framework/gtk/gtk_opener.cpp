/*
 * Logs the address, then asks GIO to launch the default application for its scheme, and turns a
 * failed launch into an Error with GLib's message.
 */
#include "framework/gtk/gtk_opener.hpp"

#include <gio/gio.h>

#include "framework/core/host_log.hpp"

namespace fw::gtk {

Status open_with_default_handler(const std::string& url) {
  host_log({{"opener", "open_url"}, {"url", url}});
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error))
    return Error{std::string("cannot open ") + url + ": " + (error ? error->message : "unknown error")};
  return ok_status();
}

}  // namespace fw::gtk
