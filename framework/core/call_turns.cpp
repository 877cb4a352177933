/*
 * Keeps JSON-argument calls in arrival order. take() hands out increasing turns, and run() routes
 * a call whose turn equals routed_. Later turns are parked in waiting_, keyed by turn, until every
 * turn before them has run.
 */
#include "framework/core/call_turns.hpp"

#include <algorithm>

namespace fw {
namespace {
// Header names compare in ASCII, whatever the locale.
bool same_name(const std::string& name, std::string_view lower) {
  // Only `name` is lower-cased, so `lower` must already be lower-case, and names of different
  // lengths never match.
  return std::equal(name.begin(), name.end(), lower.begin(), lower.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}
}  // namespace

bool takes_a_turn(const HeaderList& headers) {
  return std::any_of(headers.begin(), headers.end(), [](const auto& header) {
    return same_name(header.first, "content-type") && header.second.rfind("application/json", 0) == 0;
  });
}

std::uint64_t CallTurns::take() { return arrived_++; }

void CallTurns::run(std::optional<std::uint64_t> turn, std::function<void()> route) {
  // A call without a turn is routed at once and leaves routed_ unchanged.
  if (!turn) return route();
  if (*turn != routed_) {
    waiting_.emplace(*turn, std::move(route));
    return;
  }
  route();
  ++routed_;
  // Drains parked calls while the smallest key is the next turn. After turn 3 runs, routed_ is 4;
  // with turns 4 and 6 waiting, 4 runs, routed_ becomes 5, and 6 stays parked.
  for (auto next = waiting_.begin(); next != waiting_.end() && next->first == routed_; next = waiting_.begin()) {
    auto waiting = std::move(next->second);
    waiting_.erase(next);
    waiting();
    ++routed_;
  }
}

}  // namespace fw
