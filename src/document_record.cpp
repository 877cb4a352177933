/*
 * Builds the record for one path: metadata is read following links, the lock guess is made only
 * for regular files, and the texts come from the name split, the size, the modification time and
 * the path, with the name and folder texts passed through fw::valid_utf8; the JSON writer then
 * emits the records in a fixed key order.
 */
#include "src/document_record.hpp"

#include "framework/core/utf8.hpp"
#include "src/date_text.hpp"
#include "src/folder_text.hpp"
#include "src/json_text.hpp"
#include "src/lock_guess.hpp"
#include "src/size_text.hpp"

namespace korvel {

std::optional<DocumentRecord> build_document_record(const std::string& path) {
  // A NUL would end the path early and describe some other file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  struct stat info {};
  // stat follows links, so a link is described by its target's size and date while its name and
  // folder stay those of the link's path.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Only regular files are opened for the guess.
  return make_document_record(path, info, S_ISREG(info.st_mode) && lock_guess(path, info.st_size));
}

std::optional<DocumentRecord> make_document_record(const std::string& path,
                                                   const struct stat& info, bool is_locked) {
  auto name = final_name(path);
  if (!name) return std::nullopt;
  DocumentRecord record;
  record.name = fw::valid_utf8(*name);
  record.size = size_text(static_cast<std::uint64_t>(info.st_size));
  record.date = date_text(info.st_mtim);
  record.is_locked = is_locked;
  record.path = fw::valid_utf8(folder_text(path));
  record.full_path = fw::valid_utf8(path);
  return record;
}

std::string document_records_json(const std::vector<DocumentRecord>& records) {
  std::string out = "[";
  for (const auto& r : records) {
    // A comma goes before every object but the first; no records give "[]".
    if (out.size() > 1) out += ',';
    out += "{\"name\":";
    append_json_string(out, r.name);
    out += ",\"size\":";
    append_json_string(out, r.size);
    out += ",\"date\":";
    append_json_string(out, r.date);
    out += ",\"path\":";
    append_json_string(out, r.path);
    out += ",\"full_path\":";
    append_json_string(out, r.full_path);
    out += ",\"is_locked\":";
    out += r.is_locked ? "true" : "false";
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace korvel
