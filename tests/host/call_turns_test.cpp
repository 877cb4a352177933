/*
 * Checks CallTurns, which keeps calls with JSON arguments in arrival order while letting raw-byte
 * calls through at once. Each JSON call takes a numbered turn from take() when it arrives. run()
 * holds that call's work until every earlier turn has run, while a call with no turn runs
 * immediately. takes_a_turn decides from a call's headers whether it takes a turn.
 */
#include "framework/core/call_turns.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/host/case_name.hpp"

namespace {

// One case: the kinds of calls as they arrive, the order their bodies become ready, which of them
// fail, and the routing order that must result.
struct TurnCase {
  const char* calls;            // one letter a call, in arrival order: J (JSON arguments) or R (raw bytes)
  std::vector<int> ready;       // the order the calls are read and decoded in
  std::set<int> failed;         // calls that fail before routing
  std::vector<int> routed;      // the order they reach the router
};

// Printed form that CaseName turns into the case's test name, e.g. "JRJ ready 2 1 0".
void PrintTo(const TurnCase& c, std::ostream* out) {
  *out << c.calls << " ready";
  for (int i : c.ready) *out << ' ' << i;
}

class Turns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turns, JsonCallsAreRoutedInArrivalOrderAndRawOnesAtOnce) {
  const TurnCase& c = GetParam();
  fw::CallTurns turns;
  // Indexed by arrival: a turn from take() for each J and nullopt for each R, all taken before any
  // call runs, just as arrival precedes reading.
  std::vector<std::optional<std::uint64_t>> turn;
  for (const char* kind = c.calls; *kind; ++kind)
    turn.push_back(*kind == 'J' ? std::optional<std::uint64_t>(turns.take()) : std::nullopt);
  std::vector<int> routed;
  for (int call : c.ready) {
    // A failed call still hands its turn to run(), with work that does nothing, so later JSON
    // calls are released and not stuck waiting.
    if (c.failed.count(call)) turns.run(turn[call], [] {});
    else turns.run(turn[call], [&routed, call] { routed.push_back(call); });
  }
  EXPECT_EQ(routed, c.routed);
}

// Worked case JRJ with ready order 2,1,0: call 2 holds turn 1 and waits, raw call 1 routes at
// once, then call 0 runs turn 0 and releases call 2, giving 1,0,2.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, Turns,
    ::testing::Values(TurnCase{"JJJ", {0, 1, 2}, {}, {0, 1, 2}},
                      TurnCase{"JJJ", {2, 1, 0}, {}, {0, 1, 2}},
                      TurnCase{"JJJJ", {3, 1, 0, 2}, {}, {0, 1, 2, 3}},
                      TurnCase{"JRJ", {2, 1, 0}, {}, {1, 0, 2}},
                      TurnCase{"RRR", {2, 0, 1}, {}, {2, 0, 1}},
                      // A call that fails still gives up its turn.
                      TurnCase{"JJJ", {2, 1, 0}, {0}, {1, 2}},
                      TurnCase{"JJJ", {1, 2, 0}, {1}, {0, 2}}),
    host_test::CaseName());

// Header names match in any letter case, and the value only has to begin with the JSON media type,
// so a charset suffix still counts. A misspelt name, a JSON Accept header or no headers at all
// take no turn.
TEST(TakesATurn, OnlyCallsWithJsonArguments) {
  struct Case {
    fw::HeaderList headers;
    bool turn;
  };
  const Case cases[] = {
      {{{"Content-Type", "application/json"}}, true},
      {{{"content-type", "application/json; charset=utf-8"}}, true},
      {{{"Korvel-Invoke-Key", "k"}, {"CONTENT-TYPE", "application/json"}}, true},
      {{{"Content-Type", "application/octet-stream"}}, false},
      {{{"Content-Typo", "application/json"}}, false},
      {{{"Content-Type", "text/plain"}, {"Accept", "application/json"}}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.headers) shown += name + ": " + value + "; ";
    EXPECT_EQ(fw::takes_a_turn(c.headers), c.turn) << shown;
  }
}

}  // namespace
