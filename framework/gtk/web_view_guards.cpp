#include "framework/gtk/web_view_guards.hpp"

#include <gtk/gtk.h>

#include <string>

#include "framework/core/host_log.hpp"
#include "framework/core/own_pages.hpp"

namespace fw::gtk {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Main thread.
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && is_own_page(uri)) return FALSE;
      host_log({{"navigation", "refused"}, {"uri", uri ? uri : ""}});
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      host_log({{"new_window", "refused"}, {"uri", uri ? uri : ""}});
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // WebKit would save what it cannot show as a download.
      if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void keep_on_own_pages(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), nullptr);
}

void set_shell_drop_handling(WebKitWebView* view, bool enabled) {
  // The shell has nothing to do with a drop (the host sends the page no
  // events), so taking it means no widget of the window accepts it.
  if (enabled) gtk_drag_dest_unset(GTK_WIDGET(view));
}

}  // namespace fw::gtk
