#pragma once
#include <functional>

#include "framework/core/service.hpp"

namespace fw {

// Opens addresses with the system's default handler. Its page script hands
// link clicks that ask for a new window to the host.
class OpenerService : public Service {
 public:
  using Launcher = std::function<Status(const std::string& url)>;
  explicit OpenerService(Launcher launch) : launch_(std::move(launch)) {}
  std::string id() const override { return "opener"; }
  std::string page_script() const override;
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;

 private:
  Launcher launch_;
};

}  // namespace fw
