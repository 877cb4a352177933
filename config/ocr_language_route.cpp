#include "config/ocr_language_route.hpp"

#include <sys/stat.h>

#include <regex>

namespace korvel {

bool is_language_data_name(const std::string& name) {
  static const std::regex pattern("[a-z]{3}(_[a-z]{3,4})?\\.traineddata");
  return std::regex_match(name, pattern);
}

std::vector<std::string> language_data_folders(const char* tessdata_prefix) {
  if (tessdata_prefix && *tessdata_prefix) return {tessdata_prefix};
  return {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata"};
}

std::optional<std::string> find_language_data(const std::string& name,
                                              const std::vector<std::string>& folders) {
  if (!is_language_data_name(name)) return std::nullopt;
  for (const auto& folder : folders) {
    std::string path = folder + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  }
  return std::nullopt;
}

fw::FileRoute ocr_language_route(const char* tessdata_prefix) {
  return {kOcrLanguagePrefix,
          [folders = language_data_folders(tessdata_prefix)](const std::string& name) {
            return find_language_data(name, folders);
          },
          "application/octet-stream"};
}

}  // namespace korvel
