#include <cstring>

#include "src/lib.hpp"

int main(int argc, char** argv) {
  korvel::LaunchOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
  korvel::run_app(options);
}
