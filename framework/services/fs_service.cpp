#include "framework/services/fs_service.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "framework/core/arg_reader.hpp"
#include "framework/core/asset_protocol.hpp"
#include "framework/services/save_file.hpp"

namespace fw {
namespace {

using PathCheck = std::function<bool(const std::string&)>;

std::string system_error(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

Result<OwnedFd> open_for_reading(const std::string& path, struct stat& st) {
  // Non-blocking open: a pipe in place of a file must not hold a worker.
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return Error{system_error("failed to open file", path)};
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
    return Error{"failed to read file " + path + ": it is a folder"};
  // A device or a pipe could answer without end.
  if (!S_ISREG(st.st_mode)) return Error{"failed to read file " + path + ": it is not a regular file"};
  return fd;
}

Result<Bytes> read_to_end(int fd, const std::string& path, size_t expected) {
  Bytes out;
  out.reserve(expected);
  unsigned char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{system_error("failed to read file", path)};
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

// The whole file: as the open file itself when the transport takes files and
// its size is known (a regular file), otherwise as bytes read to the end.
Answer read_answer(const std::string& path, bool takes_files) {
  struct stat st {};
  auto fd = open_for_reading(path, st);
  if (!fd) return Answer::error(fd.error());
  if (takes_files && S_ISREG(st.st_mode) && st.st_size > 0)
    return Answer::open_file(std::move(fd).value(), static_cast<std::uint64_t>(st.st_size));
  auto bytes = read_to_end(fd.value().get(), path, static_cast<size_t>(st.st_size));
  if (!bytes) return Answer::error(bytes.error());
  return Answer::raw(std::move(bytes).value());
}

// Runs a file call on a worker, after the scope check there (it follows
// links, so it touches the disk too). The work answers through the responder.
template <typename Work>
void run_checked(Invoke& call, ServiceEnv& env, std::string path, Work work) {
  auto job = [responder = call.responder, allowed = PathCheck(env.context.path_allowed),
              path = std::move(path), work = std::move(work)]() mutable {
    // Worker thread.
    answer_failures(responder, [&] {
      if (!allowed || !allowed(path)) return responder.error("forbidden path: " + path);
      work(path, responder);
    });
  };
  auto queued = env.workers.run(std::move(job));
  if (!queued) call.responder.error(queued.error());
}

void read_file(Invoke& call, ServiceEnv& env) {
  auto path = ArgReader(call).text("path");
  if (!path) return;
  run_checked(call, env, *path, [takes_files = call.takes_files](const std::string& p, const Responder& responder) {
    responder.respond(read_answer(p, takes_files));
  });
}

void write_file(Invoke& call, ServiceEnv& env) {
  auto header = call.headers.find("path");
  if (header == call.headers.end()) {
    call.responder.error(missing_key_text(call.command, "path"));
    return;
  }
  // The page sends the path URI-component-encoded.
  run_checked(call, env, decode_uri_path(header->second),
              [body = std::move(call.body), sealed = call.sealed_body](const std::string& p,
                                                                        const Responder& responder) {
                auto written = save_file(p, sealed ? sealed->bytes() : std::span<const std::uint8_t>(body));
                if (!written) return responder.error(written.error());
                responder.json("null");
              });
}

void stat_path(Invoke& call, ServiceEnv& env) {
  auto path = ArgReader(call).text("path");
  if (!path) return;
  run_checked(call, env, *path, [](const std::string& p, const Responder& responder) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return responder.error(system_error("failed to get information of", p));
    auto ms = [](const timespec& t) {
      return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    nlohmann::json info = {
        {"isFile", S_ISREG(st.st_mode)},  {"isDirectory", S_ISDIR(st.st_mode)},
        {"isSymlink", false},             {"size", static_cast<unsigned long long>(st.st_size)},
        {"mtime", ms(st.st_mtim)},        {"atime", ms(st.st_atim)},
        {"birthtime", nullptr},           {"readonly", (st.st_mode & S_IWUSR) == 0},
        {"mode", st.st_mode},             {"uid", st.st_uid},
        {"gid", st.st_gid},
        // Device and inode say whether two paths name one file, links included.
        {"dev", static_cast<unsigned long long>(st.st_dev)},
        {"ino", static_cast<unsigned long long>(st.st_ino)},
    };
    responder.json(info.dump());
  });
}

void exists(Invoke& call, ServiceEnv& env) {
  auto path = ArgReader(call).text("path");
  if (!path) return;
  run_checked(call, env, *path, [](const std::string& p, const Responder& responder) {
    struct stat st {};
    responder.json(::stat(p.c_str(), &st) == 0 ? "true" : "false");
  });
}

void make_folder(Invoke& call, ServiceEnv& env) {
  ArgReader args(call);
  auto path = args.text("path");
  bool recursive = args.object("options").optional_flag("recursive").value_or(false);
  if (args.failed()) return;
  run_checked(call, env, *path, [recursive](const std::string& p, const Responder& responder) {
    std::error_code ec;
    if (recursive) {
      std::filesystem::create_directories(p, ec);
    } else {
      std::filesystem::create_directory(p, ec);
    }
    if (ec) return responder.error("failed to create folder " + p + ": " + ec.message());
    responder.json("null");
  });
}

}  // namespace

void FsService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  if (command == "read_file") return read_file(call, env);
  if (command == "write_file") return write_file(call, env);
  if (command == "stat") return stat_path(call, env);
  if (command == "exists") return exists(call, env);
  if (command == "mkdir") return make_folder(call, env);
  answer_unavailable(call);
}

}  // namespace fw
