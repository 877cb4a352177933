/*
 * Turns a page request into an embedded file. The address is cut down to host and path, escapes
 * are undone, and a short list of keys ending in /index.html is tried. The content type then comes
 * from the requested name and the bytes.
 */
#include "framework/core/asset_protocol.hpp"

#include <algorithm>
#include <cstring>

#include "framework/core/utf8.hpp"

namespace fw {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<RequestTarget> split_request_uri(std::string_view uri, std::string_view scheme) {
  if (uri.size() < scheme.size() + 3 || uri.substr(0, scheme.size()) != scheme ||
      uri.substr(scheme.size(), 3) != "://")
    return std::nullopt;
  uri.remove_prefix(scheme.size() + 3);
  uri = uri.substr(0, std::min(uri.find('#'), uri.size()));
  uri = uri.substr(0, std::min(uri.find('?'), uri.size()));
  const std::size_t slash = std::min(uri.find('/'), uri.size());
  RequestTarget target{std::string(uri.substr(0, slash)), std::string(uri.substr(slash))};
  if (target.path.empty()) target.path = "/";
  return target;
}

std::string decode_uri_path(std::string_view path) {
  std::string raw;
  raw.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // A '%' without two hex digits after it is kept as is: "%zz" and a trailing "%2" stay
    // unchanged.
    if (path[i] == '%' && i + 2 < path.size()) {
      int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // Any byte may be formed here, %00 included; valid_utf8 then deals with bytes that are not
        // UTF-8.
        raw += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    raw += path[i];
  }
  return valid_utf8(raw);
}

std::string asset_content_type(std::string_view requested_path, const Bytes& bytes) {
  // SVG goes by name first, so an SVG starting with "<!--" is not sniffed as HTML.
  if (ends_with(requested_path, ".svg")) return "image/svg+xml";
  static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= sizeof png && std::memcmp(bytes.data(), png, sizeof png) == 0)
    return "image/png";
  // HTML sniffing: skip leading white space, then a known opening tag.
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' ||
                              bytes[i] == '\r' || bytes[i] == '\f'))
    ++i;
  // Sixteen bytes after the white space are enough for the longest tag, "<!doctype html" (14).
  std::string head(bytes.begin() + i, bytes.begin() + std::min(bytes.size(), i + 16));
  std::transform(head.begin(), head.end(), head.begin(), ::tolower);
  for (const char* tag : {"<!doctype html", "<html", "<head", "<body", "<script", "<!--"}) {
    if (head.rfind(tag, 0) == 0) return "text/html";
  }
  struct Ext {
    const char* ext;
    const char* type;
  };
  static const Ext table[] = {
      {".js", "text/javascript"},  {".mjs", "text/javascript"}, {".css", "text/css"},
      {".html", "text/html"},      {".json", "application/json"}, {".png", "image/png"},
      {".wasm", "application/wasm"}, {".gz", "application/gzip"}, {".ico", "image/x-icon"},
      {".txt", "text/plain"},
  };
  // Extensions match case-sensitively, so "A.JS" gets application/octet-stream unless its bytes
  // sniff as PNG or HTML.
  for (const auto& e : table) {
    if (ends_with(requested_path, e.ext)) return e.type;
  }
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(const AssetIndex& index, std::string_view request_path) {
  std::string_view path = request_path;
  // A trailing slash is dropped, so "/docs/" tries "/docs", "/docs.html", then "/docs/index.html";
  // "/" becomes empty and maps to index.html.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = decode_uri_path(path);
  if (decoded.empty()) {
    decoded = "index.html";
  } else if (decoded.front() == '/') {
    decoded.erase(0, 1);
  }
  // Any unknown path ends at /index.html; the type is judged from the requested name and the bytes
  // found, not from the key.
  const std::string candidates[] = {"/" + decoded, "/" + decoded + ".html",
                                    "/" + decoded + "/index.html", "/index.html"};
  for (const auto& key : candidates) {
    if (auto bytes = index.get(key)) {
      ServedAsset served{key, std::move(*bytes), {}};
      served.content_type = asset_content_type(decoded, served.bytes);
      return served;
    }
  }
  return std::nullopt;
}

}  // namespace fw
