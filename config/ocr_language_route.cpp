/*
 * Serves OCR language data from fixed folders. A name must match the language-data pattern, and
 * the first folder holding a regular file of that name wins, provided its resolved path lies
 * inside one of the resolved folders.
 */
#include "config/ocr_language_route.hpp"

#include <sys/stat.h>

#include <regex>

#include "framework/core/resolve_links.hpp"

namespace korvel {

bool is_language_data_name(const std::string& name) {
  // Three lowercase letters, optionally "_" and three or four more, then ".traineddata":
  // "chi_sim.traineddata" matches, "../x.traineddata" does not.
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
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A link may lead anywhere (deu.traineddata -> /etc/shadow): the file it
    // names must lie in one of the data folders too.
    auto real = fw::resolve_links(path);
    if (!real) continue;
    for (const auto& data_folder : folders) {
      auto real_folder = fw::resolve_links(data_folder);
      // The "/" after the folder stops a sibling such as ".../tessdata2/x" from passing as inside
      // ".../tessdata".
      if (real_folder && real->size() > real_folder->size() && real->rfind(*real_folder + "/", 0) == 0) return real;
    }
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
