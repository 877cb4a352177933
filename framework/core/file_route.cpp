/*
 * Matches a request path to a route by prefix, then decodes the rest of the path and asks the
 * route which file, if any, it names.
 */
#include "framework/core/file_route.hpp"

#include "framework/core/asset_protocol.hpp"

namespace fw {

const FileRoute* route_for(const std::vector<FileRoute>& routes, std::string_view request_path) {
  for (const auto& route : routes)
    if (request_path.substr(0, route.prefix.size()) == route.prefix) return &route;
  return nullptr;
}

std::optional<RoutedFile> routed_file(const FileRoute& route, std::string_view request_path) {
  // The name is percent-decoded before locate sees it, so locate judges the decoded text.
  const std::string name = decode_uri_path(request_path.substr(route.prefix.size()));
  auto path = route.locate(name);
  if (!path) return std::nullopt;
  return RoutedFile{*path, route.content_type};
}

}  // namespace fw
