#pragma once
// The program's two file commands. Neither fails on its own: what cannot be
// described is left out, and so is what the fs scope refuses (a record would
// tell a denied file's name, size, date and lock guess).
#include <functional>
#include <string>
#include <vector>

#include "framework/core/invoke.hpp"
#include "src/document_record.hpp"

namespace korvel {

// The fs scope: whether the pages may know of a path.
using PathCheck = std::function<bool(const std::string&)>;

// One record per allowed path whose record can be made, in the order of paths.
std::vector<DocumentRecord> get_file_metadata(const std::vector<std::string>& paths, const PathCheck& allowed);

// One record per allowed regular file named *.pdf (any case) in the tree at
// folder, in walk order. A missing or unreadable folder gives none; a PDF
// file given as the folder gives its own record.
std::vector<DocumentRecord> scan_folder_for_pdfs(const std::string& folder, const PathCheck& allowed);

// Answers the call with the records as one compact JSON text.
void respond_document_records(const std::vector<DocumentRecord>& records,
                              const fw::Responder& responder);

}  // namespace korvel
