/*
 * Reads a request body through asynchronous GIO reads into one reusable buffer and passes each
 * filled span to a sink. A BodyRead holds the stream, buffer, running total and callbacks. Its
 * ownership goes to GIO as user data for each read, and on_read takes it back, so only one read is
 * in flight. The chain ends at end of stream, on a read error, past the size limit or when the
 * sink fails, and done runs once. keep_in and join_body collect the parts and flatten them.
 */
#include "framework/gtk/gtk_request_body.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <new>

#include "framework/core/file_limits.hpp"
#include "framework/gtk/glib_ptr.hpp"

namespace fw::gtk {
namespace {

struct BodyRead {
  GObjectPtr<GInputStream> stream;
  Bytes buffer;
  std::uint64_t total = 0;  // bytes read so far
  BodySink sink;
  std::function<void(Status)> done;
};

// Frees the stream and buffer before calling done, so nothing of the read is still held while done
// runs.
void end(std::unique_ptr<BodyRead> read, Status result) {
  auto done = std::move(read->done);
  read.reset();
  done(std::move(result));
}

void on_read(GObject* source, GAsyncResult* result, gpointer data);

void read_next(std::unique_ptr<BodyRead> read) {
  GInputStream* stream = read->stream.get();
  std::uint8_t* into = read->buffer.data();
  const std::size_t room = read->buffer.size();
  // release hands the state to GIO, and on_read adopts it again, so it lives exactly as long as
  // the pending read.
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
  if (n == 0) return end(std::move(read), ok_status());
  read->total += static_cast<std::uint64_t>(n);
  // The total is checked before the sink sees the part, so a body is cut off as soon as it passes
  // kLargestFileBytes.
  if (read->total > kLargestFileBytes)
    return end(std::move(read), Error{"the request body is larger than " + largest_file_text()});
  // This error stays in place if the sink throws bad_alloc; any other exception propagates out.
  Status taken = Error{"the request body does not fit in the memory left"};
  try {
    taken = read->sink({read->buffer.data(), static_cast<std::size_t>(n)});
  } catch (const std::bad_alloc&) {
  }
  if (!taken) return end(std::move(read), std::move(taken));
  read_next(std::move(read));
}

}  // namespace

void read_request_body(WebKitURISchemeRequest* request, std::size_t part, BodySink sink,
                       std::function<void(Status)> done) {
  // Main thread.
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return done(ok_status());
  auto read = std::make_unique<BodyRead>();
  read->stream = adopt(stream);
  read->sink = std::move(sink);
  read->done = std::move(done);
  try {
    read->buffer.resize(part);
  } catch (const std::bad_alloc&) {
    return end(std::move(read), Error{"the request body does not fit in the memory left"});
  }
  read_next(std::move(read));
}

BodySink keep_in(std::shared_ptr<BodyChunks> chunks) {
  return [chunks = std::move(chunks)](std::span<const std::uint8_t> part) {
    chunks->emplace_back(part.begin(), part.end());
    return ok_status();
  };
}

Bytes join_body(BodyChunks chunks) {
  // A single piece is moved out as it is, with no copy.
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
