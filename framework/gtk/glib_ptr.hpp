#pragma once
// Owning handles for GLib's reference-counted values: the reference a handle
// holds is given back on every way out of its scope, exceptions included.
// Only for values that stay on one thread; a reference that crosses threads
// (a request answered from a worker) is given back on the main loop by hand.
#include <glib-object.h>

#include <memory>
#include <utility>

#include "framework/core/invoke.hpp"

namespace fw::gtk {

template <auto Unref>
struct GUnref {
  template <typename T>
  void operator()(T* value) const { Unref(value); }
};

// Holds one reference, taken over from a "transfer full" result.
template <typename T, auto Unref>
using GPtr = std::unique_ptr<T, GUnref<Unref>>;

template <typename T>
using GObjectPtr = GPtr<T, g_object_unref>;
using GBytesPtr = GPtr<GBytes, g_bytes_unref>;

template <typename T>
GObjectPtr<T> adopt(T* object) { return GObjectPtr<T>(object); }

// The bytes as a GBytes without a copy: they are freed when GLib lets go.
inline GBytesPtr gbytes_of(Bytes bytes) {
  auto* owned = new Bytes(std::move(bytes));
  return GBytesPtr(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              +[](gpointer p) { delete static_cast<Bytes*>(p); }, owned));
}

}  // namespace fw::gtk
