// scan_folder_for_pdfs (walk, filter, records and the JSON answer) against
// `find DIR -type f -iname '*.pdf'` over the same generated tree, measured
// in the same run. Usage: scan_bench [TREE_DIR] [RUNS] [keep]
// ("keep" leaves the tree in place afterwards).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/grants.hpp"
#include "src/document_record.hpp"
#include "src/file_commands.hpp"
#include "src/pdf_folder_walk.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 1000;     // 100 top folders with 9 subfolders each
constexpr int kEntries = 50000;    // folders and files together
constexpr int kPdfFiles = (kEntries - kFolders) / 49 * 10;

void write_file(const fs::path& path, const std::string& head, off_t size,
                const std::string& tail) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(1);
  if (::write(fd, head.data(), head.size()) < 0) std::exit(1);
  // Sparse middle: the tree stays small on disk while the files have the
  // sizes where the lock guess reads two blocks.
  if (size > static_cast<off_t>(head.size() + tail.size())) {
    if (::lseek(fd, size - static_cast<off_t>(tail.size()), SEEK_SET) < 0) std::exit(1);
  }
  if (::write(fd, tail.data(), tail.size()) < 0) std::exit(1);
  ::close(fd);
}

// 1,000 folders and 49,000 files, of which 10,000 are PDF files spread
// evenly (names in several letter cases, a tenth marked "/Encrypt").
void make_tree(const fs::path& root) {
  fs::remove_all(root);
  std::vector<fs::path> folders;
  for (int top = 0; top < kFolders / 10; ++top) {
    fs::path t = root / ("group" + std::to_string(top));
    folders.push_back(t);
    for (int sub = 0; sub < 9; ++sub) folders.push_back(t / ("part" + std::to_string(sub)));
  }
  for (const auto& f : folders) fs::create_directories(f);
  const int files = kEntries - kFolders;
  const char* other[] = {".txt", ".png", ".pdf.bak", ".docx"};
  for (int i = 0; i < files; ++i) {
    const fs::path& folder = folders[i % folders.size()];
    // 10 in every 49 files: exactly 10,000 of 49,000.
    bool pdf = i % 49 < 10;
    if (pdf) {
      const char* ext = (i % 3 == 0) ? ".PDF" : ".pdf";
      off_t size = 1000 + (i * 7919) % 60000;
      std::string tail = (i % 10 == 0) ? "trailer <</Encrypt 5 0 R>>\n%%EOF\n" : "%%EOF\n";
      write_file(folder / ("doc" + std::to_string(i) + ext), "%PDF-1.7\n", size, tail);
    } else {
      write_file(folder / ("file" + std::to_string(i) + other[i % 4]), "data\n", 0, "");
    }
  }
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::size_t count_lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string run_find(const fs::path& root) {
  std::string command = "find '" + root.string() + "' -type f -iname '*.pdf'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) std::exit(1);
  std::string out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The walk and the filter alone (what find does), without the records and
// their lock guesses, to show where the time goes.
std::size_t walk_and_filter(const fs::path& root) {
  std::size_t found = 0;
  korvel::walk_tree(root.string(), [&](const korvel::WalkEntry& e) {
    struct stat info;
    if (korvel::has_pdf_extension(e.name) && ::fstatat(e.at_fd, e.at_name, &info, 0) == 0 &&
        S_ISREG(info.st_mode))
      ++found;
  });
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "korvel-scan-bench";
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  // The program's own fs scope, so its cost is measured with the scan.
  fw::ScopeFolders folders;
  folders.home = std::getenv("HOME") ? std::getenv("HOME") : "/root";
  folders.app_local_data = folders.home + "/.local/share/com.korvel.papyrine";
  const fw::PathScope scope = korvel::build_fs_scope(folders);
  const korvel::PathCheck allowed = [&scope](const std::string& path) { return scope.allowed(path); };

  auto built = Clock::now();
  make_tree(root);
  std::printf("tree: %s, %d entries, %d PDF files (made in %.2f s)\n", root.c_str(), kEntries,
              kPdfFiles, seconds_since(built));

  // One unmeasured pass each, so both start from a warm cache.
  std::size_t ours_found = korvel::scan_folder_for_pdfs(root.string(), allowed).size();
  std::size_t find_found = count_lines(run_find(root));
  if (ours_found != find_found || ours_found != static_cast<std::size_t>(kPdfFiles)) {
    std::printf("mismatch: scan found %zu, find found %zu\n", ours_found, find_found);
    return 1;
  }

  std::vector<double> ours, reference, walk_only;
  std::size_t json_bytes = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    json_bytes = korvel::document_records_json(korvel::scan_folder_for_pdfs(root.string(), allowed)).size();
    ours.push_back(seconds_since(start));

    start = Clock::now();
    run_find(root);
    reference.push_back(seconds_since(start));

    start = Clock::now();
    walk_and_filter(root);
    walk_only.push_back(seconds_since(start));
  }
  double m_ours = median(ours), m_find = median(reference);
  std::printf("runs: %d, answer: %zu bytes of JSON\n", runs, json_bytes);
  std::printf("find -type f -iname '*.pdf'  median %.1f ms\n", m_find * 1e3);
  std::printf("scan_folder_for_pdfs         median %.1f ms\n", m_ours * 1e3);
  std::printf("  of which walk and filter  median %.1f ms (ratio to find %.2f)\n",
              median(walk_only) * 1e3, median(walk_only) / m_find);
  std::printf("ratio scan/find: %.2f\n", m_ours / m_find);
  if (!(argc > 3 && std::string(argv[3]) == "keep")) fs::remove_all(root);
  return 0;
}
