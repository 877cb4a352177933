#pragma once
// Splitting a path's text into its final name and its folder. Either "\"
// or "/" counts as a separator, so texts written for either convention
// split the same way.
#include <optional>
#include <string_view>

namespace korvel {

// The final name component. Trailing separators and "." components are
// not components, so "/docs/" names "docs". None for a root ("/", "C:\"),
// an empty path, or a path that ends in "..".
std::optional<std::string_view> final_name(std::string_view path);

// The path's own text before its final component, less the separators
// between them; a root keeps its separator ("/a.pdf" gives "/", "C:\a.pdf"
// gives "C:\"), and a bare name gives "". Empty when there is no final name.
std::string_view folder_text(std::string_view path);

}  // namespace korvel
