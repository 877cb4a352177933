#include "framework/gtk/gtk_request_body.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <new>

#include "framework/core/file_limits.hpp"
#include "framework/gtk/glib_ptr.hpp"

namespace fw::gtk {
namespace {

constexpr std::size_t kChunk = 1 << 20;

struct BodyRead {
  GObjectPtr<GInputStream> stream;
  BodyChunks chunks;
  std::size_t filled = 0;  // bytes of chunks.back() read so far
  std::uint64_t total = 0;  // bytes read so far
  std::function<void(Result<BodyChunks>)> done;
};

void end(std::unique_ptr<BodyRead> read, Result<BodyChunks> result) {
  auto done = std::move(read->done);
  read.reset();
  done(std::move(result));
}

void on_read(GObject* source, GAsyncResult* result, gpointer data);

void read_next(std::unique_ptr<BodyRead> read) {
  try {
    if (read->chunks.empty() || read->filled == read->chunks.back().size()) {
      read->chunks.emplace_back(kChunk);
      read->filled = 0;
    }
  } catch (const std::bad_alloc&) {
    return end(std::move(read), Error{"the request body does not fit in the memory left"});
  }
  Bytes& chunk = read->chunks.back();
  GInputStream* stream = read->stream.get();
  std::uint8_t* into = chunk.data() + read->filled;
  const std::size_t room = chunk.size() - read->filled;
  g_input_stream_read_async(stream, into, room, G_PRIORITY_DEFAULT, nullptr, on_read, read.release());
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  // Main thread.
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  g_autoptr(GError) error = nullptr;
  gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (n < 0) {
    return end(std::move(read), Error{std::string("cannot read the request: ") +
                                      (error ? error->message : "unknown error")});
  }
  if (n == 0) {
    read->chunks.back().resize(read->filled);
    auto chunks = std::move(read->chunks);
    return end(std::move(read), std::move(chunks));
  }
  read->filled += static_cast<std::size_t>(n);
  read->total += static_cast<std::uint64_t>(n);
  if (read->total > kLargestFileBytes)
    return end(std::move(read), Error{"the request body is larger than " + largest_file_text()});
  read_next(std::move(read));
}

}  // namespace

void read_request_body(WebKitURISchemeRequest* request, std::function<void(Result<BodyChunks>)> done) {
  // Main thread.
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return done(BodyChunks{});
  auto read = std::make_unique<BodyRead>();
  read->stream = adopt(stream);
  read->done = std::move(done);
  read_next(std::move(read));
}

Bytes join_body(BodyChunks chunks) {
  if (chunks.size() == 1) return std::move(chunks.front());
  std::size_t size = 0;
  for (const auto& c : chunks) size += c.size();
  Bytes body;
  body.reserve(size);
  for (auto& c : chunks) {
    body.insert(body.end(), c.begin(), c.end());
    Bytes().swap(c);  // give each piece back as soon as it is copied
  }
  return body;
}

}  // namespace fw::gtk
