#pragma once
#include "framework/core/service.hpp"

namespace fw {

// Files for the pages: read, write (replacing whole files atomically), stat,
// exists, mkdir; every path passes the fs scope first.
class FsService : public Service {
 public:
  std::string id() const override { return "fs"; }
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;
};

// Replaces `path` with `bytes`: a temporary file in the same folder, flushed to
// disk and renamed over the target, so a failed write leaves the old file.
Status write_file_atomically(const std::string& path, const Bytes& bytes);

}  // namespace fw
