#pragma once
#include "framework/core/service.hpp"

namespace fw {

// Files for the pages: read, write (saved by save_file), stat,
// exists, mkdir; every path passes the fs scope first.
class FsService : public Service {
 public:
  std::string id() const override { return "fs"; }
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;
};

}  // namespace fw
