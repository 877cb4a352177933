#pragma once
// What the program hands the framework before the run step: the set-up step,
// the host services in registration order, the command handler and the
// per-launch call key.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/invoke.hpp"
#include "framework/core/result.hpp"
#include "framework/core/service.hpp"

namespace fw {

class AppHandle;
using SetupStep = std::function<Status(AppHandle&)>;

class AppBuilder {
 public:
  explicit AppBuilder(SetupStep setup);

  AppBuilder& register_service(std::unique_ptr<Service> service);
  AppBuilder& command_handler(CommandHandler handler);

  const SetupStep& setup() const { return setup_; }
  const std::vector<std::unique_ptr<Service>>& services() const { return services_; }
  const CommandHandler& handler() const { return handler_; }
  const std::string& call_key() const { return call_key_; }

 private:
  SetupStep setup_;
  std::vector<std::unique_ptr<Service>> services_;
  CommandHandler handler_;
  std::string call_key_;
};

// 32 bytes from the system's random source, as 64 hex digits.
std::string make_call_key();

}  // namespace fw
