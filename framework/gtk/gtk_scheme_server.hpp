#pragma once
// The program's URI scheme: its pages and embedded files, the files of its
// read-only routes, and the page calls that do not take the message road.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "framework/core/app_context.hpp"
#include "framework/core/body_uploads.hpp"
#include "framework/core/call_turns.hpp"
#include "framework/core/command_router.hpp"
#include "framework/core/served_files.hpp"
#include "framework/core/scheme_reply.hpp"
#include "framework/gtk/gtk_main_thread.hpp"
#include "framework/gtk/gtk_request_body.hpp"
#include "framework/gtk/gtk_windows.hpp"

namespace fw::gtk {

class SchemeServer {
 public:
  SchemeServer(const AppContext& context, GtkWindows& windows, CommandRouter& router,
               std::shared_ptr<GtkMainThread> main_thread);

  // Registers the scheme on web_context, as secure and CORS-enabled, with
  // this server answering its requests. The server must outlive the loop.
  void serve(WebKitWebContext* web_context);

 private:
  struct PendingCall {
    std::string encoded_command;
    std::string window_label;
    std::string view_address;  // what the calling view showed when the call came
    HeaderList headers;
    std::optional<std::uint64_t> turn;  // place among the JSON calls, if one
    std::shared_ptr<const SealedView> bytes;  // a call with bytes: them, in a sealed memory file
  };

  static void on_request(WebKitURISchemeRequest* request, gpointer data);
  void handle_request(WebKitURISchemeRequest* request);
  void serve_routed(WebKitURISchemeRequest* request, const NativeWindow& caller, const FileRoute& route,
                    const std::string& path, const char* method);
  void handle_invoke(WebKitURISchemeRequest* request, NativeWindow& caller, const std::string& encoded);
  void read_arguments(WebKitURISchemeRequest* request, PendingCall pending, const Responder& responder);
  void read_bytes(WebKitURISchemeRequest* request, PendingCall pending, const Responder& responder);
  void take_upload(const std::string& id, PendingCall pending, const Responder& responder);
  void handle_upload(WebKitURISchemeRequest* request, const NativeWindow& caller, const std::string& id);
  void handle_served(WebKitURISchemeRequest* request, const NativeWindow& caller, const std::string& handle,
                     const char* method);
  void decode_off_the_loop(PendingCall pending, BodyChunks chunks, const Responder& responder);
  Responder responder_for(WebKitURISchemeRequest* request, const std::string& window_label);
  SchemeReply reply_to(Answer answer, const std::string& window_label);

  void finish(WebKitURISchemeRequest* request, SchemeReply reply) const;
  void finish_stream(WebKitURISchemeRequest* request, int status, const std::string& type, GInputStream* stream,
                     gint64 size) const;

  const AppContext& context_;
  GtkWindows& windows_;
  CommandRouter& router_;
  std::shared_ptr<GtkMainThread> main_thread_;
  // On every response: documents and worker scripts each take the policy of their own.
  std::string content_security_policy_;
  CallTurns turns_;
  BodyUploads uploads_;
  ServedFiles served_;
};

}  // namespace fw::gtk
