/*
 * Collects the program's set-up step, services and command handler, and gives each builder a fresh
 * call key from the system's random source.
 */
#include "framework/core/app_builder.hpp"

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

namespace fw {

AppBuilder::AppBuilder(SetupStep setup) : setup_(std::move(setup)), call_key_(make_call_key()) {
  // The default handler answers nothing, so every call is "not found".
  handler_ = [](Invoke&, ServiceEnv&) { return false; };
}

AppBuilder& AppBuilder::register_service(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

std::string make_call_key() {
  unsigned char bytes[32];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped; an
    // error or a zero return aborts the process.
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n <= 0) {
      std::fputs("unable to read the system's random source\n", stderr);
      std::abort();
    }
    filled += static_cast<size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    // High nibble first, two digits per byte, giving 64 lowercase hex characters.
    key += digits[b >> 4];
    key += digits[b & 15];
  }
  return key;
}

}  // namespace fw
