// The program's web-process extension: the fast road for page calls. It gives
// the main frame one object, __korvel_fast_channel__, that the host's page
// script takes for its own before any page script runs. Calls go to the host
// as user messages; the host makes every check it makes for the URI-scheme
// road and answers file bytes with a descriptor, read here into an
// ArrayBuffer or kept open for reading by range. Bytes sent to the host go as
// a sealed memory file.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/file_limits.hpp"
#include "framework/core/memory_file.hpp"
#include "framework/core/own_pages.hpp"
#include "framework/gtk/web_channel_protocol.hpp"

namespace {

using fw::OwnedFd;

constexpr const char* kGlobal = "__korvel_fast_channel__";

// Files the page keeps open for reading by range, by handle. One page at a
// time has them: a new document in the main frame closes them all.
std::map<int, OwnedFd> open_files;
int next_handle = 1;

// A fresh ArrayBuffer of `size` bytes, or null with `error` set.
JSCValue* new_array_buffer(JSCContext* context, size_t size, std::string& error) {
  g_autoptr(JSCValue) constructor = jsc_context_get_value(context, "ArrayBuffer");
  JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE);
  if (g_autoptr(JSCException) thrown = jsc_context_get_exception(context)) {
    error = std::string("failed to read file: ") + jsc_exception_get_message(thrown);
    jsc_context_clear_exception(context);
    g_clear_object(&buffer);
    return nullptr;
  }
  if (!buffer || !jsc_value_is_array_buffer(buffer) || jsc_value_array_buffer_get_size(buffer) != size) {
    error = "failed to read file: no room for its bytes";
    g_clear_object(&buffer);
    return nullptr;
  }
  return buffer;
}

// Bytes cross between the page's buffers and files through a small buffer of
// our own: only it is reached through the C API, which pins a buffer (and a
// pinned buffer cannot be transferred to a worker). The page's buffers are
// touched by its own methods only, so they are neither pinned nor copied whole.
constexpr gsize kPiece = 8 << 20;

struct Piece {
  JSCValue* buffer = nullptr;
  JSCValue* view = nullptr;  // a Uint8Array of all of it
  std::uint8_t* bytes = nullptr;
  gsize size = 0;
  ~Piece() {
    g_clear_object(&view);
    g_clear_object(&buffer);
  }
};

// A piece buffer for moving `total` bytes, at most `limit` at a time, or false with `error` set.
bool make_piece(JSCContext* context, gsize total, Piece& piece, std::string& error, gsize limit = kPiece) {
  piece.size = std::min(total, limit);
  piece.buffer = new_array_buffer(context, piece.size, error);
  if (!piece.buffer) return false;
  piece.view = jsc_value_new_typed_array_with_buffer(piece.buffer, JSC_TYPED_ARRAY_UINT8, 0, -1);
  piece.bytes = static_cast<std::uint8_t*>(jsc_value_array_buffer_get_data(piece.buffer, nullptr));
  return true;
}

// Calls target.method(a, b, c...) in the page; false, with `error` set, when it throws.
template <typename... Args>
bool call_method(JSCContext* context, JSCValue* target, const char* method, std::string& error, JSCValue** result,
                 Args... args) {
  JSCValue* value = jsc_value_object_invoke_method(target, method, args..., G_TYPE_NONE);
  if (g_autoptr(JSCException) thrown = jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    g_clear_object(&value);
    error = jsc_exception_get_message(thrown);
    return false;
  }
  if (!result) {
    g_clear_object(&value);
    return true;
  }
  *result = value;
  if (!value) error = "no room for the bytes";
  return value != nullptr;
}

// Reads `length` bytes at `offset` into a new ArrayBuffer (a shorter one when
// the file ends sooner), or gives null with `error` set. The buffer is made
// at its final size and filled piece by piece: the bytes are copied once.
JSCValue* read_range(JSCContext* context, int fd, guint64 offset, size_t length, std::string& error) {
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    const auto size = static_cast<guint64>(info.st_size);
    length = offset >= size ? 0 : static_cast<size_t>(std::min<guint64>(length, size - offset));
  }
  g_autoptr(JSCValue) filled = new_array_buffer(context, length, error);
  if (!filled || length == 0) return static_cast<JSCValue*>(g_steal_pointer(&filled));
  g_autoptr(JSCValue) uint8_array = jsc_context_get_value(context, "Uint8Array");
  g_autoptr(JSCValue) whole = jsc_value_constructor_call(uint8_array, JSC_TYPE_VALUE, filled, G_TYPE_NONE);
  Piece piece;
  if (!whole || !jsc_value_is_typed_array(whole) || !make_piece(context, length, piece, error)) {
    jsc_context_clear_exception(context);
    if (error.empty()) error = "failed to read file: no room for its bytes";
    return nullptr;
  }
  size_t done = 0;
  while (done < length) {
    const size_t want = std::min(piece.size, length - done);
    ssize_t n = ::pread(fd, piece.bytes, want, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("failed to read file: ") + std::strerror(errno);
      return nullptr;
    }
    if (n == 0) break;
    g_autoptr(JSCValue) part = nullptr;
    if (!call_method(context, piece.view, "subarray", error, &part, G_TYPE_DOUBLE, 0.0, G_TYPE_DOUBLE,
                     static_cast<double>(n)) ||
        !call_method(context, whole, "set", error, nullptr, JSC_TYPE_VALUE, part, G_TYPE_DOUBLE,
                     static_cast<double>(done))) {
      error = "failed to read file: " + error;
      return nullptr;
    }
    done += static_cast<size_t>(n);
  }
  if (done == length) return static_cast<JSCValue*>(g_steal_pointer(&filled));
  // Cut short while it was read: only what came.
  JSCValue* shorter = nullptr;
  if (!call_method(context, filled, "slice", error, &shorter, G_TYPE_DOUBLE, 0.0, G_TYPE_DOUBLE,
                   static_cast<double>(done))) {
    error = "failed to read file: " + error;
    return nullptr;
  }
  return shorter;
}

// Bytes sent to the host go into its sealed memory file a piece a turn of the
// main loop, below the page's own work (script, timers, input): a write of a
// manual copied at once held the page for a good part of a second. A body no
// larger than one piece is copied at once.
constexpr gsize kSendPiece = 1 << 20;

// A body on its way into a memory file; `body` is held until it is copied.
struct BodyCopy {
  JSCContext* context = nullptr;
  JSCValue* body = nullptr;
  OwnedFd file;
  Piece piece;
  gsize size = 0;
  gsize at = 0;
  ~BodyCopy() {
    g_clear_object(&body);
    g_clear_object(&context);
  }
};

// Starts copying a Uint8Array: the memory file made and checked, nothing copied yet.
fw::Result<std::unique_ptr<BodyCopy>> start_copy(JSCContext* context, JSCValue* body) {
  if (jsc_value_typed_array_get_type(body) != JSC_TYPED_ARRAY_UINT8)
    return fw::Error{"call refused: its body must be a Uint8Array"};
  const gsize size = jsc_value_typed_array_get_size(body);
  if (size > fw::kLargestFileBytes) return fw::Error{"call refused: its body is larger than " + fw::largest_file_text()};
  auto file = fw::new_memory_file();
  if (!file) return fw::Error{file.error()};
  auto copy = std::make_unique<BodyCopy>();
  std::string error;
  if (!make_piece(context, size, copy->piece, error, kSendPiece)) return fw::Error{error};
  copy->context = static_cast<JSCContext*>(g_object_ref(context));
  copy->body = static_cast<JSCValue*>(g_object_ref(body));
  copy->file = std::move(file.value());
  copy->size = size;
  return copy;
}

// Copies the next piece; true once the whole body is in the file, sealed.
fw::Result<bool> copy_piece(BodyCopy& copy) {
  if (copy.at < copy.size) {
    // The page may have handed its buffer away meanwhile: the bytes are then no longer there to send.
    if (jsc_value_typed_array_get_size(copy.body) != copy.size)
      return fw::Error{"cannot copy the bytes to send: they changed while they were sent"};
    const gsize n = std::min(copy.piece.size, copy.size - copy.at);
    std::string error;
    g_autoptr(JSCValue) part = nullptr;
    if (!call_method(copy.context, copy.body, "subarray", error, &part, G_TYPE_DOUBLE, static_cast<double>(copy.at),
                     G_TYPE_DOUBLE, static_cast<double>(copy.at + n)) ||
        !call_method(copy.context, copy.piece.view, "set", error, nullptr, JSC_TYPE_VALUE, part))
      return fw::Error{"cannot copy the bytes to send: " + error};
    if (auto filled = fw::append_to_memory_file(copy.file.get(), {copy.piece.bytes, n}); !filled)
      return fw::Error{filled.error()};
    copy.at += n;
    if (copy.at < copy.size) return false;
  }
  if (auto sealed = fw::seal_memory_file(copy.file.get()); !sealed) return fw::Error{sealed.error()};
  return true;
}

struct PendingCall {
  JSCValue* done;  // done(kind, value)
  bool keep_file;
};

void settle(JSCValue* done, const char* kind, JSCValue* value) {
  g_autoptr(JSCValue) ignored = jsc_value_function_call(done, G_TYPE_STRING, kind, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  jsc_context_clear_exception(jsc_value_get_context(done));
}

void settle_text(JSCValue* done, const char* kind, const char* text) {
  g_autoptr(JSCValue) value = jsc_value_new_string(jsc_value_get_context(done), text);
  settle(done, kind, value);
}

// The host answered with an open file: the page gets its bytes, or a handle
// to read it by range.
void settle_file(const PendingCall& pending, WebKitUserMessage* reply) {
  JSCContext* context = jsc_value_get_context(pending.done);
  guint64 size = 0;
  g_variant_get(webkit_user_message_get_parameters(reply), "(t)", &size);
  GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
  OwnedFd fd(fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1);
  if (fd.get() < 0) return settle_text(pending.done, "error", "failed to read file: no file came with the answer");
  if (pending.keep_file) {
    const int handle = next_handle++;
    open_files.emplace(handle, std::move(fd));
    g_autoptr(JSCValue) info = jsc_value_new_object(context, nullptr, nullptr);
    g_autoptr(JSCValue) handle_value = jsc_value_new_number(context, handle);
    g_autoptr(JSCValue) size_value = jsc_value_new_number(context, static_cast<double>(size));
    jsc_value_object_set_property(info, "handle", handle_value);
    jsc_value_object_set_property(info, "size", size_value);
    return settle(pending.done, "file", info);
  }
  if (size > fw::kLargestFileBytes)
    return settle_text(pending.done, "error", ("failed to read file: it is larger than " + fw::largest_file_text()).c_str());
  std::string error;
  g_autoptr(JSCValue) bytes = read_range(context, fd.get(), 0, size, error);
  if (!bytes) return settle_text(pending.done, "error", error.c_str());
  // The whole file was asked for: one cut short or grown since the host
  // opened it is an error, not a shorter or longer answer.
  char more = 0;
  ssize_t beyond = ::pread(fd.get(), &more, 1, static_cast<off_t>(size));
  if (jsc_value_array_buffer_get_size(bytes) != size || beyond > 0)
    return settle_text(pending.done, "error", "failed to read file: it changed size while it was read");
  settle(pending.done, "bytes", bytes);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingCall*>(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(WebKitUserMessage) reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (!reply) {
    settle_text(pending->done, "error", error ? error->message : "the host did not answer");
  } else {
    const char* name = webkit_user_message_get_name(reply);
    if (g_strcmp0(name, fw::channel::kFile) == 0) {
      settle_file(*pending, reply);
    } else {
      const char* text = "";
      GVariant* parameters = webkit_user_message_get_parameters(reply);
      if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")))
        g_variant_get(parameters, "(&s)", &text);
      settle_text(pending->done, name, text);
    }
  }
  g_object_unref(pending->done);
  delete pending;
}

// A call on its way to the host. Calls go in the order the page made them: one
// made while an earlier one's body is still being copied waits behind it.
struct Outgoing {
  WebKitWebPage* page = nullptr;
  std::string texts[4];  // command, key, headers, arguments
  std::string uri;
  std::unique_ptr<BodyCopy> body;
  PendingCall* pending = nullptr;  // handed to the reply, or settled here on a failure
  ~Outgoing() { g_clear_object(&page); }
};
std::deque<std::unique_ptr<Outgoing>> queue;
guint pumping = 0;  // the idle source copying the queue's bodies, while there is one

void fail(Outgoing& call, const std::string& error) {
  settle_text(call.pending->done, "error", error.c_str());
  g_object_unref(call.pending->done);
  delete call.pending;
  call.pending = nullptr;
}

void send(Outgoing& call) {
  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  if (call.body) g_unix_fd_list_append(fds, call.body->file.get(), nullptr);
  GVariant* parameters = g_variant_new(fw::channel::kCallType, call.texts[0].c_str(), call.texts[1].c_str(),
                                       call.uri.c_str(), call.texts[2].c_str(), call.texts[3].c_str(),
                                       call.body != nullptr);
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(fw::channel::kCall, parameters, fds);
  webkit_web_page_send_message_to_view(call.page, message, nullptr, on_reply, call.pending);
  call.pending = nullptr;
}

// Sends the calls at the queue's head whose bodies are copied, copying one
// piece of the first that is not; keeps going while one is left.
gboolean pump(gpointer) {
  while (!queue.empty()) {
    Outgoing& call = *queue.front();
    if (call.body) {
      auto copied = copy_piece(*call.body);
      if (!copied) {
        fail(call, copied.error());
        queue.pop_front();
        continue;
      }
      if (!copied.value()) {
        // More pieces: the next in a later turn, when one is running; else the caller starts one.
        if (pumping != 0) return G_SOURCE_CONTINUE;
        pumping = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, pump, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      }
    }
    send(call);
    queue.pop_front();
  }
  pumping = 0;
  return G_SOURCE_REMOVE;
}

// The text of a string argument; none for any other value or a text holding
// a NUL, which a C string would cut short (a command name, for one).
std::optional<std::string> string_arg(GPtrArray* args, guint index) {
  if (index >= args->len) return std::nullopt;
  auto* value = static_cast<JSCValue*>(g_ptr_array_index(args, index));
  if (!jsc_value_is_string(value)) return std::nullopt;
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", data ? size : 0);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

// call(command, key, headersJson, argsJson, body, keepFile, done): body is a
// Uint8Array or null; done(kind, value) gets "json", "text" or "error" with a
// string, "bytes" with an ArrayBuffer, or "file" with {handle, size}.
void call(GPtrArray* args, gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);
  JSCContext* context = jsc_context_get_current();
  if (args->len != 7 || !jsc_value_is_function(static_cast<JSCValue*>(g_ptr_array_index(args, 6)))) {
    jsc_context_throw(context, "call: wrong arguments");
    return;
  }
  auto* done = static_cast<JSCValue*>(g_ptr_array_index(args, 6));
  // Faults of the call itself reject it as the host's refusals do, with a text.
  std::optional<std::string> texts[4];
  for (guint i = 0; i < 4; ++i) {
    texts[i] = string_arg(args, i);
    if (!texts[i])
      return settle_text(done, "error", "call refused: its command, key, headers and arguments must be texts "
                                        "without NUL characters");
  }
  auto* body = static_cast<JSCValue*>(g_ptr_array_index(args, 4));
  const bool has_body = jsc_value_is_typed_array(body);
  // Anything else would reach the host as no bytes at all.
  if (!has_body && !jsc_value_is_null(body) && !jsc_value_is_undefined(body))
    return settle_text(done, "error", "call refused: its body must be a typed array or null");
  auto outgoing = std::make_unique<Outgoing>();
  outgoing->page = static_cast<WebKitWebPage*>(g_object_ref(page));
  for (guint i = 0; i < 4; ++i) outgoing->texts[i] = std::move(*texts[i]);
  const char* uri = webkit_web_page_get_uri(page);
  outgoing->uri = uri ? uri : "";
  outgoing->pending = new PendingCall{static_cast<JSCValue*>(g_object_ref(done)),
                                      jsc_value_to_boolean(static_cast<JSCValue*>(g_ptr_array_index(args, 5))) != FALSE};
  if (has_body) {
    auto copy = start_copy(context, body);
    if (!copy) return fail(*outgoing, copy.error());
    outgoing->body = std::move(copy.value());
  }
  queue.push_back(std::move(outgoing));
  // Alone and small, a call goes at once; otherwise in turn, behind those before it.
  const bool small = !has_body || jsc_value_typed_array_get_size(body) <= kSendPiece;
  if (queue.size() == 1 && small) {
    pump(nullptr);
  } else if (pumping == 0) {
    pumping = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, pump, nullptr, nullptr);
  }
}

// A page number that is a whole number from 0 to limit; anything else
// (NaN, Infinity, 1.5, 1e300) would be an undefined cast.
std::optional<std::uint64_t> whole_number(double value, std::uint64_t limit) {
  if (!std::isfinite(value) || value < 0 || value != std::floor(value) || value > static_cast<double>(limit))
    return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

// Offsets stay where a double still counts every byte.
constexpr std::uint64_t kLargestOffset = std::uint64_t{1} << 53;

// read(handle, begin, end): the bytes [begin, end) of a kept file as an ArrayBuffer.
JSCValue* read(double handle, double begin, double end) {
  JSCContext* context = jsc_context_get_current();
  auto number = whole_number(handle, INT32_MAX);
  auto first = whole_number(begin, kLargestOffset);
  auto last = whole_number(end, kLargestOffset);
  auto file = number ? open_files.find(static_cast<int>(*number)) : open_files.end();
  if (file == open_files.end() || !first || !last || *last < *first) {
    jsc_context_throw(context, "read: no such file, or the range is not two whole numbers from 0, begin <= end");
    return nullptr;
  }
  if (*last - *first > fw::kLargestFileBytes) {
    jsc_context_throw(context, ("read: the range is larger than " + fw::largest_file_text()).c_str());
    return nullptr;
  }
  std::string error;
  JSCValue* bytes = read_range(context, file->second.get(), *first, static_cast<size_t>(*last - *first), error);
  if (!bytes) jsc_context_throw(context, error.c_str());
  return bytes;
}

void close_file(double handle) {
  if (auto number = whole_number(handle, INT32_MAX)) open_files.erase(static_cast<int>(*number));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  open_files.clear();
  // Only the program's own pages get the channel: an about:blank, blob: or
  // file: page in the main frame has nothing to call the host with.
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || !fw::is_own_page(uri)) return;
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
  g_autoptr(JSCValue) channel = jsc_value_new_object(context, nullptr, nullptr);
  g_autoptr(JSCValue) call_function =
      jsc_value_new_function_variadic(context, "call", G_CALLBACK(call), page, nullptr, G_TYPE_NONE);
  g_autoptr(JSCValue) read_function = jsc_value_new_function(context, "read", G_CALLBACK(read), nullptr, nullptr,
                                                             JSC_TYPE_VALUE, 3, G_TYPE_DOUBLE, G_TYPE_DOUBLE,
                                                             G_TYPE_DOUBLE);
  g_autoptr(JSCValue) close_function = jsc_value_new_function(context, "close", G_CALLBACK(close_file), nullptr,
                                                              nullptr, G_TYPE_NONE, 1, G_TYPE_DOUBLE);
  jsc_value_object_set_property(channel, "call", call_function);
  jsc_value_object_set_property(channel, "read", read_function);
  jsc_value_object_set_property(channel, "close", close_function);
  jsc_context_set_value(context, kGlobal, channel);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
