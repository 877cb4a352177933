/*
 * Entry point: parses the command line, handles --help and unknown options, warns about names that
 * are not UTF-8 and hands the rest to run_app, which does not return.
 */
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "src/launch_args.hpp"
#include "src/lib.hpp"

int main(int argc, char** argv) {
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  korvel::LaunchArgs args = korvel::read_launch_args(argc, argv, here);
  // --help wins over an unknown option and exits 0; an unknown option exits 2 and starts nothing.
  if (args.help) {
    std::printf("%s\n", korvel::kUsageLine);
    return 0;
  }
  if (args.unknown_option) {
    std::fprintf(stderr, "korvel-pdf-editor: unknown option %s\n%s\n", args.unknown_option->c_str(), korvel::kUsageLine);
    return 2;
  }
  for (const auto& name : args.names_not_utf8)
    std::fprintf(stderr, "korvel-pdf-editor: %s is not imported: its name is not UTF-8\n", name.c_str());
  korvel::LaunchOptions options;
  options.automation = args.automation;
  options.files = std::move(args.files);
  korvel::run_app(options);
}
