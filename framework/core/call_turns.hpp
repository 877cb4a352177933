#pragma once
// The order page calls are routed in. Calls with JSON arguments keep the
// order the page sent them in (an alert before the confirm after it), however
// long each took to read and decode; calls with raw bodies carry file bytes
// and take no turn, so they go as soon as they are read.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fw {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// True for a call whose arguments are JSON: its Content-Type (any case) is
// application/json.
bool takes_a_turn(const HeaderList& headers);

// One thread only (the event loop's).
class CallTurns {
 public:
  // The next place in line, given when the call arrives.
  std::uint64_t take();
  // Runs route now when it has no turn or its turn has come; otherwise once
  // every turn before it has run. A call that fails before routing still
  // runs its turn (with a route that does nothing), or later calls would
  // wait for ever.
  void run(std::optional<std::uint64_t> turn, std::function<void()> route);

 private:
  std::uint64_t arrived_ = 0;
  std::uint64_t routed_ = 0;
  std::map<std::uint64_t, std::function<void()>> waiting_;
};

}  // namespace fw
