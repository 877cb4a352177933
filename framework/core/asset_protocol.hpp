#pragma once
// Maps a page request's path to an embedded file and its content type.
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/asset_index.hpp"

namespace fw {

struct ServedAsset {
  std::string key;
  Bytes bytes;
  std::string content_type;
};

// The host and the still-escaped path of a request address of the given
// scheme ("korvel://localhost/a%20b?x" gives "localhost" and "/a%20b"); the
// query and fragment are dropped. None for another scheme. Malformed
// escapes are kept as they are, so every request still finds a file.
struct RequestTarget {
  std::string host;
  std::string path;
};
std::optional<RequestTarget> split_request_uri(std::string_view uri, std::string_view scheme);

// Percent-decodes a URI path; bytes that are not valid UTF-8 become U+FFFD.
std::string decode_uri_path(std::string_view path);

// The content type for a requested path and the bytes served for it.
std::string asset_content_type(std::string_view requested_path, const Bytes& bytes);

// Resolves the path part of a request address. Every request finds a file
// while the index holds "/index.html".
std::optional<ServedAsset> serve_asset(const AssetIndex& index, std::string_view request_path);

}  // namespace fw
