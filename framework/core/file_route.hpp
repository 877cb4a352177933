#pragma once
// Read-only routes of the asset origin that serve files from disk rather
// than from the embedded index: a path prefix and a function that names the
// one file a request may read, or none.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct FileRoute {
  // Starts and ends with "/", e.g. "/tessdata/".
  std::string prefix;
  // The file for the (decoded) rest of the path, or none: nothing else is read.
  std::function<std::optional<std::string>(const std::string& name)> locate;
  std::string content_type = "application/octet-stream";
};

struct RoutedFile {
  std::string path;
  std::string content_type;
};

// Whether the request path falls under a route at all.
const FileRoute* route_for(const std::vector<FileRoute>& routes, std::string_view request_path);

// The file a request path is answered with, or none (then it is a 404,
// never a fall-back to the embedded pages).
std::optional<RoutedFile> routed_file(const FileRoute& route, std::string_view request_path);

}  // namespace fw
