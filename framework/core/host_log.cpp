#include "framework/core/host_log.hpp"

#include <fstream>
#include <mutex>

namespace fw {
namespace {
std::string& log_path() {
  static auto* path = new std::string;
  return *path;
}
}  // namespace

void start_host_log(std::string path) { log_path() = std::move(path); }

void host_log(const nlohmann::json& entry) {
  if (log_path().empty()) return;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  std::ofstream out(log_path(), std::ios::app);
  // File names need not be UTF-8: the record shows them repaired.
  out << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace fw
