#include "framework/gtk/gtk_scheme_server.hpp"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <new>

#include "framework/core/asset_protocol.hpp"
#include "framework/core/call_request.hpp"
#include "framework/core/call_source.hpp"
#include "framework/core/file_route.hpp"
#include "framework/core/host_log.hpp"
#include "framework/core/own_pages.hpp"
#include "framework/core/page_scripts.hpp"
#include "framework/gtk/glib_ptr.hpp"

namespace fw::gtk {

using ResponsePtr = GObjectPtr<WebKitURISchemeResponse>;

namespace {

// Files this large and larger are answered open, for the page to read by range.
constexpr std::uint64_t kServedFrom = std::uint64_t{8} << 20;
// Bytes bodies are read in parts of this size; JSON arguments are small.
constexpr std::size_t kBytesPart = std::size_t{1} << 20;
constexpr std::size_t kArgumentsPart = std::size_t{64} << 10;

HeaderList request_headers(WebKitURISchemeRequest* request) {
  HeaderList headers;
  if (SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(soup, +[](const char* name, const char* value, gpointer data) {
      static_cast<HeaderList*>(data)->emplace_back(name, value);
    }, &headers);
  }
  return headers;
}

std::optional<std::string> header(const HeaderList& headers, const char* lower_name) {
  auto named = headers_by_name(headers);
  auto found = named.find(lower_name);
  if (found == named.end()) return std::nullopt;
  return found->second;
}

// A byte offset in decimal digits, nothing else.
std::optional<std::uint64_t> offset_of(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The sealed memory file, mapped read-only, for the call's route.
Result<std::shared_ptr<const SealedView>> sealed_view(Result<OwnedFd> file) {
  if (!file) return Error{file.error()};
  return SealedView::map(file.value().get());
}

}  // namespace

SchemeServer::SchemeServer(const AppContext& context, GtkWindows& windows, CommandRouter& router,
                           std::shared_ptr<GtkMainThread> main_thread)
    : context_(context), windows_(windows), router_(router), main_thread_(std::move(main_thread)),
      content_security_policy_(context.security.content_security_policy.value_or("")) {}

void SchemeServer::serve(WebKitWebContext* web_context) {
  webkit_web_context_register_uri_scheme(web_context, kScheme, &SchemeServer::on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void SchemeServer::on_request(WebKitURISchemeRequest* request, gpointer data) {
  // Main thread. No exception may leave a GTK callback: it would end the program.
  try {
    static_cast<SchemeServer*>(data)->handle_request(request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "host: a request failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "host: a request failed\n");
  }
}

void SchemeServer::handle_request(WebKitURISchemeRequest* request) {
  NativeWindow* caller = windows_.of_view(webkit_uri_scheme_request_get_web_view(request));
  const char* address = webkit_uri_scheme_request_get_uri(request);
  // Split by hand: GLib's parser refuses malformed escapes such as "/%".
  auto target = split_request_uri(address ? address : "", kScheme);
  if (!caller || !target || target->host != kHost) return finish(request, plain_reply(403, "forbidden"));
  const std::string& path = target->path;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (g_strcmp0(method, "POST") == 0 && path.rfind(kInvokePathPrefix, 0) == 0)
    return handle_invoke(request, *caller, path.substr(std::string(kInvokePathPrefix).size()));
  if (g_strcmp0(method, "POST") == 0 && path.rfind(kUploadPathPrefix, 0) == 0)
    return handle_upload(request, *caller, decode_uri_path(path.substr(std::string(kUploadPathPrefix).size())));
  if (path.rfind(kServedPathPrefix, 0) == 0)
    return handle_served(request, *caller, decode_uri_path(path.substr(std::string(kServedPathPrefix).size())), method);
  if (const FileRoute* route = route_for(context_.file_routes, path))
    return serve_routed(request, *caller, *route, path, method);
  std::optional<ServedAsset> served;
  try {
    served = serve_asset(context_.assets, path);
  } catch (const std::bad_alloc&) {
    return finish(request, plain_reply(500, "internal error"));
  }
  if (!served) return finish(request, plain_reply(404, "not found"));
  host_log({{"asset", served->key}, {"window", caller->label}});
  finish(request, {200, served->content_type, std::move(served->bytes)});
}

// A read-only route: the one file its locator names, or a 404. Found and
// opened on a worker; WebKit then reads it as a stream, in pieces, off the
// loop (a file stream that cannot poll is read on GIO's threads).
void SchemeServer::serve_routed(WebKitURISchemeRequest* request, const NativeWindow& caller, const FileRoute& route,
                                const std::string& path, const char* method) {
  // Main thread.
  if (g_strcmp0(method, "GET") != 0) return finish(request, plain_reply(405, "read only"));
  g_object_ref(request);
  auto job = [this, request, main_thread = main_thread_, route = &route, path, label = caller.label] {
    // Worker thread.
    auto file = routed_file(*route, path);
    auto fd = std::make_shared<OwnedFd>(file ? ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1);
    struct stat st {};
    if (fd->get() >= 0 && (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode))) *fd = OwnedFd();
    host_log({{"route", path}, {"window", label}, {"found", fd->get() >= 0}, {"file", file ? file->path : ""}});
    // Runs only while the loop runs, so the server is still there.
    auto posted = main_thread->post([this, request, fd, type = file ? file->content_type : "", size = st.st_size] {
      // Main thread.
      if (fd->get() < 0) {
        finish(request, plain_reply(404, "not found"));
      } else {
        auto stream = adopt(g_unix_input_stream_new(fd->release(), TRUE));
        finish_stream(request, 200, type, stream.get(), size);
      }
      g_object_unref(request);
    });
    if (!posted) g_object_unref(request);
  };
  if (auto queued = host_workers().run(std::move(job)); !queued) {
    finish(request, plain_reply(503, queued.error()));
    g_object_unref(request);
  }
}

// A page call: the body is read without holding the loop. JSON arguments are
// decoded on a worker; bytes go into a sealed memory file as they come, or
// came ahead of the call in pieces. The call is routed back here on the main
// thread.
void SchemeServer::handle_invoke(WebKitURISchemeRequest* request, NativeWindow& caller, const std::string& encoded) {
  // Main thread.
  Responder responder = responder_for(request, caller.label);
  answer_failures(responder, [&] {
    // What the caller shows is taken now, when the call is made.
    PendingCall pending{encoded, caller.label, view_address(caller.view), request_headers(request), std::nullopt, nullptr};
    if (takes_a_turn(pending.headers)) pending.turn = turns_.take();
    const auto turn = pending.turn;
    const auto upload = turn ? std::nullopt : header(pending.headers, kUploadHeader);
    nlohmann::json entry = {{"call", decode_uri_path(encoded)}, {"via", "scheme"}};
    if (upload) entry["upload"] = *upload;
    host_log(entry);
    try {
      if (turn) return read_arguments(request, std::move(pending), responder);
      if (upload) return take_upload(*upload, std::move(pending), responder);
      read_bytes(request, std::move(pending), responder);
    } catch (...) {
      turns_.run(turn, [] {});
      throw;
    }
  });
}

void SchemeServer::read_arguments(WebKitURISchemeRequest* request, PendingCall pending, const Responder& responder) {
  // Main thread.
  auto chunks = std::make_shared<BodyChunks>();
  read_request_body(request, kArgumentsPart, keep_in(chunks),
                    [this, responder, chunks, pending = std::move(pending)](Status read) mutable {
                      // Main thread.
                      if (!read) {
                        responder.error(read.error());
                        return turns_.run(pending.turn, [] {});
                      }
                      decode_off_the_loop(std::move(pending), std::move(*chunks), responder);
                    });
}

void SchemeServer::read_bytes(WebKitURISchemeRequest* request, PendingCall pending, const Responder& responder) {
  // Main thread.
  auto file = new_memory_file();
  if (!file) return responder.error("cannot read the body of command `" + decode_uri_path(pending.encoded_command) +
                                    "`: " + file.error());
  auto fd = std::make_shared<OwnedFd>(std::move(file).value());
  read_request_body(
      request, kBytesPart, [fd](std::span<const std::uint8_t> part) { return append_to_memory_file(fd->get(), part); },
      [this, responder, fd, pending = std::move(pending)](Status read) mutable {
        // Main thread.
        answer_failures(responder, [&] {
          if (!read) return responder.error(read.error());
          Status sealed = seal_memory_file(fd->get());
          auto view = sealed ? SealedView::map(fd->get()) : Result<std::shared_ptr<const SealedView>>(Error{sealed.error()});
          if (!view) return responder.error("cannot read the body of command `" +
                                            decode_uri_path(pending.encoded_command) + "`: " + view.error());
          pending.bytes = std::move(view).value();
          decode_off_the_loop(std::move(pending), {}, responder);
        });
      });
}

void SchemeServer::take_upload(const std::string& id, PendingCall pending, const Responder& responder) {
  // Main thread.
  auto view = sealed_view(uploads_.take(pending.window_label, id));
  if (!view) return responder.error("cannot read the body of command `" + decode_uri_path(pending.encoded_command) +
                                    "`: " + view.error());
  pending.bytes = std::move(view).value();
  decode_off_the_loop(std::move(pending), {}, responder);
}

// A piece of a call's bytes, from a page the calls would be taken from, added
// to its upload as it is read.
void SchemeServer::handle_upload(WebKitURISchemeRequest* request, const NativeWindow& caller, const std::string& id) {
  // Main thread.
  const HeaderList headers = request_headers(request);
  if (!router_.admits(scheme_call_source(headers_by_name(headers), view_address(caller.view))))
    return finish(request, plain_reply(403, "call refused: it does not come from the program's own pages"));
  auto offset = offset_of(header(headers, kUploadOffsetHeader));
  if (!offset) return finish(request, plain_reply(400, "the piece does not say where it goes"));
  auto piece = uploads_.piece(caller.label, id, *offset, BodyUploads::Clock::now());
  if (!piece) return finish(request, plain_reply(400, piece.error()));
  auto taken = std::make_shared<BodyUploads::Piece>(std::move(piece).value());
  g_object_ref(request);
  read_request_body(
      request, kBytesPart, [taken](std::span<const std::uint8_t> part) { return taken->add(part); },
      [this, request, taken](Status read) {
        // Main thread. A failed piece drops its upload when the last hold on it goes.
        try {
          if (read) taken->done();
          finish(request, read ? reply_to_call(Answer::json("null")) : plain_reply(400, read.error()));
        } catch (...) {
          std::fprintf(stderr, "host: a request failed\n");
        }
        g_object_unref(request);
      });
}

void SchemeServer::decode_off_the_loop(PendingCall pending, BodyChunks chunks, const Responder& responder) {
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
    // Runs only while the loop runs, so the server is still there.
    (void)main_thread->post([this, responder, call, pending = std::move(pending)] {
      // Main thread. The route may wait for its turn: it holds its own copies.
      auto route = [this, responder, call, label = pending.window_label, view = pending.view_address,
                    bytes = pending.bytes] {
        if (!call) return;
        answer_failures(responder, [&] {
          DecodedCall& decoded = *call;
          const CallSource source = scheme_call_source(decoded.headers, view);
          Invoke invoke{std::move(decoded.command), label, std::move(decoded.args), std::move(decoded.body),
                        std::move(decoded.headers), responder, true, bytes, decoded.carries_bytes, kServedFrom};
          router_.route(source, invoke);
        });
      };
      turns_.run(pending.turn, std::move(route));
    });
  };
  auto queued = host_workers().run(std::move(job));
  if (!queued) {
    responder.error(queued.error());
    turns_.run(turn, [] {});
  }
}

// Answers finish the request on the main loop, from whichever thread answers.
Responder SchemeServer::responder_for(WebKitURISchemeRequest* request, const std::string& window_label) {
  g_object_ref(request);
  auto main_thread = main_thread_;
  return Responder([this, request, main_thread, window_label](Answer answer) {
    // Any thread.
    auto shared = std::make_shared<Answer>(std::move(answer));
    // Runs only while the loop runs, so the server is still there.
    auto posted = main_thread->post([this, request, shared, window_label] {
      // Main thread.
      finish(request, reply_to(std::move(*shared), window_label));
      g_object_unref(request);
    });
    if (!posted) g_object_unref(request);
  });
}

// An open file is kept for the calling window, and the page told its handle and size.
SchemeReply SchemeServer::reply_to(Answer answer, const std::string& window_label) {
  // Main thread.
  if (answer.kind != Answer::Kind::File) return reply_to_call(std::move(answer));
  auto handle = served_.keep(window_label, {answer.file, answer.file_size}, ServedFiles::Clock::now());
  if (!handle) return reply_to_call(Answer::error(handle.error()));
  const nlohmann::json told = {{"handle", handle.value()}, {"size", answer.file_size}};
  const std::string text = told.dump();
  return {200, kServedFileType, Bytes(text.begin(), text.end())};
}

// A range of an open answer (GET, with a Korvel-Range of "begin-end"), read
// on a worker; or, by POST, the end of it.
void SchemeServer::handle_served(WebKitURISchemeRequest* request, const NativeWindow& caller, const std::string& handle,
                                 const char* method) {
  // Main thread.
  const HeaderList headers = request_headers(request);
  if (!router_.admits(scheme_call_source(headers_by_name(headers), view_address(caller.view))))
    return finish(request, plain_reply(403, "call refused: it does not come from the program's own pages"));
  if (g_strcmp0(method, "POST") == 0) {
    served_.close(caller.label, handle);
    return finish(request, reply_to_call(Answer::json("null")));
  }
  auto file = served_.find(caller.label, handle, ServedFiles::Clock::now());
  if (!file) return finish(request, plain_reply(400, file.error()));
  const auto range = header(headers, kRangeHeader).value_or("");
  const auto dash = range.find('-');
  const auto begin = offset_of(range.substr(0, dash));
  const auto end = dash == std::string::npos ? std::nullopt : offset_of(range.substr(dash + 1));
  if (!begin || !end) return finish(request, plain_reply(400, "the range is not two whole numbers"));
  g_object_ref(request);
  auto job = [this, request, main_thread = main_thread_, file = std::move(file).value(), begin = *begin, end = *end] {
    // Worker thread.
    auto shared = std::make_shared<Result<Bytes>>(read_served_range(file.fd->get(), file.size, begin, end));
    // Runs only while the loop runs, so the server is still there.
    auto posted = main_thread->post([this, request, shared] {
      // Main thread.
      Result<Bytes>& read = *shared;
      finish(request, read ? reply_to_call(Answer::raw(std::move(read).value())) : plain_reply(400, read.error()));
      g_object_unref(request);
    });
    if (!posted) g_object_unref(request);
  };
  if (auto queued = host_workers().run(std::move(job)); !queued) {
    finish(request, plain_reply(503, queued.error()));
    g_object_unref(request);
  }
}

void SchemeServer::finish(WebKitURISchemeRequest* request, SchemeReply reply) const {
  auto bytes = gbytes_of(std::move(reply.body));
  const gsize size = g_bytes_get_size(bytes.get());
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  finish_stream(request, reply.status, reply.content_type, stream.get(), static_cast<gint64>(size));
}

void SchemeServer::finish_stream(WebKitURISchemeRequest* request, int status, const std::string& type,
                                 GInputStream* stream, gint64 size) const {
  ResponsePtr response(webkit_uri_scheme_response_new(stream, size));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // fetch() sees the content type only through the header list.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // The page reads a large answer into a buffer of this size as it comes.
  if (size >= 0) soup_message_headers_set_content_length(headers, size);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", own_origin().c_str());
  if (!content_security_policy_.empty())
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy_.c_str());
  // The response takes the header list over.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace fw::gtk
