/*
 * Parses the command line into options and whole file paths, and holds the files until the page
 * takes them, once, under a mutex.
 */
#include "src/launch_args.hpp"

#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "framework/core/utf8.hpp"

namespace korvel {
namespace {

// A whole path, with "." parts dropped; ".." stays, as links may make it
// differ from the lexical parent.
std::string whole_path(const std::string& name, const std::string& working_folder) {
  std::filesystem::path given(name);
  // Example: "./a/../b.pdf" in /home/u becomes /home/u/a/../b.pdf; with an empty working folder a
  // relative name stays relative.
  std::filesystem::path full = given.is_absolute() ? given : std::filesystem::path(working_folder) / given;
  std::filesystem::path kept;
  for (const auto& part : full) {
    if (part == "." || part.empty()) continue;
    kept /= part;
  }
  return kept.string();
}

}  // namespace

LaunchArgs read_launch_args(int argc, const char* const* argv, const std::string& working_folder) {
  LaunchArgs args;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is not an option and is taken as a file name; after "--" even "--help" is one.
    if (!options_end && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_end = true;
      } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        args.help = true;
      } else if (std::strcmp(arg, "--automation") == 0) {
        args.automation = true;
      } else if (!args.unknown_option) {
        args.unknown_option = arg;
      }
      continue;
    }
    if (!*arg) continue;
    if (fw::is_valid_utf8(arg))
      args.files.push_back(whole_path(arg, working_folder));
    else
      args.names_not_utf8.push_back(arg);
  }
  return args;
}

std::vector<std::string> LaunchFiles::take() {
  std::lock_guard lock(mutex_);
  // The list is swapped out under the lock, so a second or concurrent call gets an empty list.
  return std::exchange(files_, {});
}

bool answer_launch_files(fw::Invoke& call, LaunchFiles& files) {
  if (call.command != "get_launch_files") return false;
  call.responder.json(nlohmann::json(files.take()).dump());
  return true;
}

}  // namespace korvel
