/*
 * Both commands filter by the scope and skip what cannot be described: one stats each listed path,
 * the other walks a tree and reuses one fstatat per candidate for both the lock guess and the
 * record.
 */
#include "src/file_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "src/lock_guess.hpp"
#include "src/pdf_folder_walk.hpp"

namespace korvel {

std::vector<DocumentRecord> get_file_metadata(const std::vector<std::string>& paths, const PathCheck& allowed) {
  std::vector<DocumentRecord> records;
  for (const auto& path : paths) {
    // The scope is checked before any stat, so a refused path is never touched; a path listed
    // twice gives two records.
    if (!allowed(path)) continue;
    if (auto record = build_document_record(path)) records.push_back(std::move(*record));
  }
  return records;
}

std::vector<DocumentRecord> scan_folder_for_pdfs(const std::string& folder, const PathCheck& allowed) {
  std::vector<DocumentRecord> records;
  walk_tree(folder, [&](const WalkEntry& entry) {
    // The name test first: it costs nothing, and most entries fail it.
    if (!has_pdf_extension(entry.name) || !allowed(entry.path)) return;
    struct stat info {};
    // Flags 0 follow links, so a link to a PDF counts, while a folder named x.pdf fails S_ISREG.
    if (::fstatat(entry.at_fd, entry.at_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) return;
    // The record reuses this metadata rather than reading it again.
    bool locked = lock_guess_at(entry.at_fd, entry.at_name, info.st_size);
    if (auto record = make_document_record(entry.path, info, locked))
      records.push_back(std::move(*record));
  });
  return records;
}

void respond_document_records(const std::vector<DocumentRecord>& records,
                              const fw::Responder& responder) {
  responder.json(document_records_json(records));
}

}  // namespace korvel
