#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "framework/core/invoke.hpp"
#include "framework/core/result.hpp"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace fw::gtk {

// Takes each part of a body as it is read; an error from it ends the read.
using BodySink = std::function<Status(std::span<const std::uint8_t>)>;

// Reads a custom-scheme request's body without holding the event loop: each
// read is an asynchronous GIO read of at most `part` bytes whose completion
// comes back to the main thread, so the windows answer while a large body
// arrives. Each part goes to sink; done is called once, on the main thread.
void read_request_body(WebKitURISchemeRequest* request, std::size_t part, BodySink sink,
                       std::function<void(Status)> done);

// A body in the pieces it was read in; joined off the loop.
using BodyChunks = std::vector<Bytes>;

// A sink that keeps every part, for bodies that are needed whole (JSON arguments).
BodySink keep_in(std::shared_ptr<BodyChunks> chunks);

// One buffer from the pieces (call it off the loop for large bodies).
Bytes join_body(BodyChunks chunks);

}  // namespace fw::gtk
