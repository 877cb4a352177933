#pragma once
// The OCR engine's language data that the system's packages installed
// (Debian's tesseract-ocr-LANG), readable by the pages under /tessdata/:
// one kind of file name, fixed folders, nothing else.
#include <optional>
#include <string>
#include <vector>

#include "framework/core/file_route.hpp"

namespace korvel {

inline constexpr char kOcrLanguagePrefix[] = "/tessdata/";

// "<code>.traineddata" with a code such as "rus" or "chi_sim": no folder, no dots.
bool is_language_data_name(const std::string& name);

// $TESSDATA_PREFIX alone when it is set, as tesseract itself reads it;
// otherwise the folders Debian's packages install into.
std::vector<std::string> language_data_folders(const char* tessdata_prefix);

// The first regular file of that name in the folders, with its links
// followed; a link to a file outside the folders is passed over.
std::optional<std::string> find_language_data(const std::string& name,
                                              const std::vector<std::string>& folders);

// The route, its folders fixed when it is made.
fw::FileRoute ocr_language_route(const char* tessdata_prefix);

}  // namespace korvel
