#pragma once
// One page call as the command channel hands it to a handler, and the
// responder that answers it exactly once.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/memory_file.hpp"

namespace fw {

using Bytes = std::vector<std::uint8_t>;

// What a call is answered with: a JSON text, plain text, raw bytes, an open
// file whose bytes are the answer (only to calls whose transport takes
// files), or an error text that rejects the page's promise with that string.
struct Answer {
  enum class Kind { Json, Text, Bytes, Error, File };
  Kind kind = Kind::Json;
  std::string text;  // Json, Text and Error
  Bytes bytes;       // Bytes
  std::shared_ptr<const OwnedFd> file;  // File: open for reading at offset 0
  std::uint64_t file_size = 0;          // File

  static Answer json(std::string json_text) { return {Kind::Json, std::move(json_text), {}, {}, 0}; }
  static Answer plain(std::string t) { return {Kind::Text, std::move(t), {}, {}, 0}; }
  static Answer raw(Bytes b) { return {Kind::Bytes, {}, std::move(b), {}, 0}; }
  static Answer error(std::string message) { return {Kind::Error, std::move(message), {}, {}, 0}; }
  static Answer open_file(OwnedFd fd, std::uint64_t size) {
    return {Kind::File, {}, {}, std::make_shared<const OwnedFd>(std::move(fd)), size};
  }
};

// Answers a call once; later answers are ignored. Copies share the same
// once-flag, so a responder may be handed to a worker thread.
class Responder {
 public:
  using Sink = std::function<void(Answer)>;
  explicit Responder(Sink sink);
  void respond(Answer answer) const;
  void json(std::string json_text) const { respond(Answer::json(std::move(json_text))); }
  void error(std::string message) const { respond(Answer::error(std::move(message))); }
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A page call: the command name, its arguments and where it came from.
struct Invoke {
  std::string command;
  std::string window_label;
  // JSON arguments (an object); empty object for raw-body calls.
  nlohmann::json args = nlohmann::json::object();
  // Raw body for calls that carry bytes (plugin:fs|write_file), unless sealed_body.
  Bytes body;
  // Request headers, keys lower-cased.
  std::map<std::string, std::string> headers;
  Responder responder;
  // The transport can carry an Answer::open_file to the page.
  bool takes_files = false;
  // A transport that hands bodies over as sealed memory files puts them here.
  std::shared_ptr<const SealedView> sealed_body;
  // The call came with bytes (body or sealed_body), not JSON arguments.
  bool carries_bytes = false;
  // With takes_files: the smallest file answered as an open file.
  std::uint64_t files_from = 1;
};

// Answers "internal error" unless the call was answered already; never throws.
void answer_internal_error(const Responder& responder) noexcept;

// Runs work at a boundary where the host meets GTK or a thread: an exception
// escaping it answers the call "internal error" instead of ending the program.
template <typename Work>
void answer_failures(const Responder& responder, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    answer_internal_error(responder);
  }
}

// The framework's invalid-arguments text.
std::string invalid_args_text(const std::string& command, const std::string& key,
                              const std::string& description);
std::string missing_key_text(const std::string& command, const std::string& key);
std::string not_found_text(const std::string& command);
std::string not_an_object_text(const std::string& command);

}  // namespace fw
