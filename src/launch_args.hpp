#pragma once
// The command line: the files to import at start, --help, and the switch that
// lets the end-to-end tests drive the window.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/invoke.hpp"

namespace korvel {

inline constexpr const char* kUsageLine = "Usage: korvel-pdf-editor [--help] [FILE...]";

struct LaunchArgs {
  bool help = false;
  bool automation = false;
  // Whole paths, in command-line order.
  std::vector<std::string> files;
  // Names the page could not be given: its texts are Unicode.
  std::vector<std::string> names_not_utf8;
  // The first argument that is not an option this program knows.
  std::optional<std::string> unknown_option;
};

// Reads argv[1..]; relative file names are taken from `working_folder`.
// After "--" every argument is a file name.
LaunchArgs read_launch_args(int argc, const char* const* argv, const std::string& working_folder);

// The files given on the command line, handed to the page once: the first
// get_launch_files call takes them, later ones get an empty list.
class LaunchFiles {
 public:
  explicit LaunchFiles(std::vector<std::string> files) : files_(std::move(files)) {}
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> files_;
};

// Answers get_launch_files (the name compared byte for byte) with a JSON
// array of path texts; false for every other call, which is left unanswered.
bool answer_launch_files(fw::Invoke& call, LaunchFiles& files);

}  // namespace korvel
