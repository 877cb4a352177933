/*
 * Implements the once-only responder and the framework's error texts. Each Responder copy shares
 * one State, whose atomic flag lets only the first respond() reach the sink, whichever thread
 * calls first.
 */
#include "invoke.hpp"

#include <atomic>
#include <cstdio>

namespace fw {

struct Responder::State {
  Sink sink;
  std::atomic<bool> answered{false};
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}

void Responder::respond(Answer answer) const {
  // exchange sets the flag and returns its old value, so of two racing calls exactly one sees
  // false and sends.
  if (state_->answered.exchange(true)) return;
  state_->sink(std::move(answer));
}

bool Responder::answered() const { return state_->answered.load(); }

void answer_internal_error(const Responder& responder) noexcept {
  try {
    std::fputs("host: a call failed inside the host\n", stderr);
    responder.error("internal error");
  } catch (...) {
    // Nothing left to answer with; the page's call stays unanswered.
  }
}

std::string invalid_args_text(const std::string& command, const std::string& key,
                              const std::string& description) {
  return "invalid args `" + key + "` for command `" + command + "`: " + description;
}

std::string missing_key_text(const std::string& command, const std::string& key) {
  // For command "greet" and key "name", this gives "invalid args `name` for command `greet`:
  // command greet missing required key name".
  return invalid_args_text(command, key, "command " + command + " missing required key " + key);
}

std::string not_found_text(const std::string& command) {
  return "Command " + command + " not found";
}

std::string not_an_object_text(const std::string& command) {
  return "invalid args for command `" + command + "`: the arguments are not a JSON object";
}

}  // namespace fw
