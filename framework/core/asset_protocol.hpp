#pragma once
// Maps a page request's path to an embedded file and its content type.
#include <string>
#include <string_view>

#include "framework/core/asset_index.hpp"

namespace fw {

struct ServedAsset {
  std::string key;
  Bytes bytes;
  std::string content_type;
};

// Percent-decodes a URI path; bytes that are not valid UTF-8 become U+FFFD.
std::string decode_uri_path(std::string_view path);

// The content type for a requested path and the bytes served for it.
std::string asset_content_type(std::string_view requested_path, const Bytes& bytes);

// Resolves the path part of a request address. Every request finds a file
// while the index holds "/index.html".
std::optional<ServedAsset> serve_asset(const AssetIndex& index, std::string_view request_path);

}  // namespace fw
