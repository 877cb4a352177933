/*
 * Scans a folder for an entry whose name begins with "renderD". Any error opening or stepping
 * through the folder ends the scan with false.
 */
#include "framework/core/graphics_device.hpp"

#include <filesystem>

namespace fw {

bool has_render_node(const std::string& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace fw
