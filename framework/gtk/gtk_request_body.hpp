#pragma once
#include <functional>
#include <vector>

#include "framework/core/invoke.hpp"
#include "framework/core/result.hpp"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace fw::gtk {

// The body in the pieces it was read in; joined off the loop.
using BodyChunks = std::vector<Bytes>;

// Reads a custom-scheme request's body without holding the event loop: each
// read is an asynchronous GIO read whose completion comes back to the main
// thread, so the windows answer while a large body arrives. done is called
// once, on the main thread.
void read_request_body(WebKitURISchemeRequest* request, std::function<void(Result<BodyChunks>)> done);

// One buffer from the pieces (call it off the loop for large bodies).
Bytes join_body(BodyChunks chunks);

}  // namespace fw::gtk
