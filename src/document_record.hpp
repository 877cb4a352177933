#pragma once
// The file record the program's two commands answer with.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace korvel {

struct DocumentRecord {
  std::string name;       // final name component
  std::string size;       // size text
  std::string date;       // whole milliseconds since 1970, in decimal
  std::string path;       // folder text
  std::string full_path;  // the path as given or as the walk built it
  bool is_locked = false;  // lock guess

  bool operator==(const DocumentRecord&) const = default;
};

// None when the path's metadata (following links) cannot be read or the
// path has no final name.
std::optional<DocumentRecord> build_document_record(const std::string& path);

// The record's texts from metadata already read for this path (following
// links) and the lock guess already made; none when the path has no final
// name.
std::optional<DocumentRecord> make_document_record(const std::string& path,
                                                   const struct stat& info, bool is_locked);

// Compact JSON: an array of objects with the keys name, size, date, path,
// full_path, is_locked in that order.
std::string document_records_json(const std::vector<DocumentRecord>& records);

}  // namespace korvel
