/*
 * Answers dialogs from a JSON queue file. Each dialog that needs an answer removes the first entry
 * of its list, rewrites the file with the rest, and logs what it would have shown along with that
 * answer. A message dialog takes no entry and completes at once.
 */
#include "framework/core/scripted_dialogs.hpp"

#include <fstream>

#include "framework/core/host_log.hpp"

namespace fw {

nlohmann::json ScriptedDialogs::take(const char* list) {
  // A missing or unreadable file leaves this empty object, and parsing without exceptions turns
  // bad JSON into a discarded value. Both fall through to the null answer below, so with no queue
  // every pick cancels and every ask says no.
  nlohmann::json queue = nlohmann::json::object();
  {
    std::ifstream in(queue_file_);
    if (in) queue = nlohmann::json::parse(in, nullptr, false);
  }
  if (!queue.is_object() || !queue.contains(list) || !queue[list].is_array() || queue[list].empty())
    return nullptr;
  nlohmann::json answer = queue[list].front();
  queue[list].erase(queue[list].begin());
  // The remainder is written back at once, so the next dialog gets the following answer.
  std::ofstream(queue_file_) << queue.dump();
  return answer;
}

void ScriptedDialogs::pick(const FileDialogRequest& request,
                           std::function<void(std::optional<std::vector<std::string>>)> done) {
  nlohmann::json filters = nlohmann::json::array();
  for (const auto& f : request.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
  nlohmann::json answer = take("pick");
  host_log({{"dialog", request.mode == FileDialogRequest::Mode::Save ? "save" : "open"},
            {"title", request.title},
            {"multiple", request.multiple},
            {"directory", request.directory},
            {"defaultPath", request.default_path},
            {"filters", filters},
            {"answer", answer}});
  // A single string stands for one chosen path; null or any other value that is not an array means
  // cancelled.
  if (answer.is_string()) return done(std::vector<std::string>{answer.get<std::string>()});
  if (!answer.is_array()) return done(std::nullopt);
  std::vector<std::string> paths;
  // Entries that are not strings are skipped, so ["/a", 3] gives just "/a". An empty array is
  // passed on as an empty list.
  for (const auto& p : answer)
    if (p.is_string()) paths.push_back(p.get<std::string>());
  done(std::move(paths));
}

void ScriptedDialogs::message(const MessageRequest& request, std::function<void()> done) {
  host_log({{"dialog", "message"}, {"message", request.message}, {"kind", request.kind}});
  done();
}

void ScriptedDialogs::ask(const MessageRequest& request, std::function<void(bool)> done) {
  nlohmann::json answer = take("ask");
  host_log({{"dialog", "confirm"}, {"message", request.message}, {"answer", answer}});
  // Only a literal true confirms; a missing entry, false or any other value answers no.
  done(answer.is_boolean() && answer.get<bool>());
}

}  // namespace fw
