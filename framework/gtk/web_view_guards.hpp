#pragma once
// What a window's web view may do beyond showing the program's pages.
#include <webkit2/webkit2.h>

namespace fw::gtk {

// Keeps the view on the program's own pages: a navigation to any other
// address (a dropped file, a link, a script setting location) is refused, no
// new window is opened, and a response the view cannot show is not saved.
void keep_on_own_pages(WebKitWebView* view);

// With the shell's own drop handling on, things dragged in from outside are
// taken by the window and never reach the page; with it off, the page gets
// them as the web platform defines (its refused navigation included).
void set_shell_drop_handling(WebKitWebView* view, bool enabled);

}  // namespace fw::gtk
