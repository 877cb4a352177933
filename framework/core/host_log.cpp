#include "framework/core/host_log.hpp"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace fw {

void host_log(const nlohmann::json& entry) {
  static const char* path = std::getenv("KORVEL_HOST_LOG");
  if (!path || !*path) return;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  std::ofstream out(path, std::ios::app);
  out << entry.dump() << "\n";
}

}  // namespace fw
