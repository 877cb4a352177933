#pragma once
#include <chrono>

#include "framework/core/service.hpp"
#include "framework/services/save_file.hpp"

namespace fw {

// Files for the pages: read, write (saved by save_file), stat,
// exists, mkdir; every path passes the fs scope first.
class FsService : public Service {
 public:
  std::string id() const override { return "fs"; }
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;
  // Saves still being written get this long to finish.
  void at_end() override { finish_saves(std::chrono::seconds(30)); }
};

}  // namespace fw
