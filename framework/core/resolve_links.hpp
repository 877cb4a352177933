#pragma once
// Following symbolic links in a path's text, the way the kernel would when
// the path is opened.
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The absolute path with every link followed, the final component included:
// a link that names a missing file gives that file's path. Components that
// do not exist (or cannot be looked at) are kept as written. None for a
// relative path, a NUL byte, a ".." component in the text given, or a loop
// of links.
std::optional<std::string> resolve_links(std::string_view path);

}  // namespace fw
