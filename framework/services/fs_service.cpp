#include "framework/services/fs_service.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/core/asset_protocol.hpp"
#include "framework/core/arg_reader.hpp"
#include "framework/services/save_file.hpp"

namespace fw {
namespace {

std::string system_error(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

Result<OwnedFd> open_for_reading(const std::string& path, struct stat& st) {
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Error{system_error("failed to open file", path)};
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
    return Error{"failed to read file " + path + ": it is a folder"};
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

bool in_scope(Invoke& call, const ServiceEnv& env, const std::string& path) {
  if (env.context.path_allowed && env.context.path_allowed(path)) return true;
  call.responder.error("forbidden path: " + path);
  return false;
}

void read_file(Invoke& call, ServiceEnv& env) {
  auto path = ArgReader(call).text("path");
  if (!path || !in_scope(call, env, *path)) return;
  // Large files are read off the event loop; the responder may answer from here.
  std::thread([path = *path, responder = call.responder, takes_files = call.takes_files] {
    responder.respond(read_answer(path, takes_files));
  }).detach();
}

void write_file(Invoke& call, ServiceEnv& env) {
  auto header = call.headers.find("path");
  if (header == call.headers.end()) {
    call.responder.error(missing_key_text(call.command, "path"));
    return;
  }
  // The page sends the path URI-component-encoded.
  const std::string path = decode_uri_path(header->second);
  if (!in_scope(call, env, path)) return;
  std::thread([path, body = std::move(call.body), sealed = call.sealed_body, responder = call.responder] {
    auto written = save_file(path, sealed ? sealed->bytes() : std::span<const std::uint8_t>(body));
    if (written) {
      responder.respond(Answer::json("null"));
    } else {
      responder.error(written.error());
    }
  }).detach();
}

void stat_path(Invoke& call, ServiceEnv& env) {
  auto path = ArgReader(call).text("path");
  if (!path || !in_scope(call, env, *path)) return;
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0) {
    call.responder.error(system_error("failed to get information of", *path));
    return;
  }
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
  call.responder.json(info.dump());
}

void exists(Invoke& call, ServiceEnv& env) {
  auto path = ArgReader(call).text("path");
  if (!path || !in_scope(call, env, *path)) return;
  struct stat st {};
  call.responder.json(::stat(path->c_str(), &st) == 0 ? "true" : "false");
}

void make_folder(Invoke& call, ServiceEnv& env) {
  ArgReader args(call);
  auto path = args.text("path");
  bool recursive = args.object("options").optional_flag("recursive").value_or(false);
  if (args.failed() || !in_scope(call, env, *path)) return;
  std::error_code ec;
  if (recursive) {
    std::filesystem::create_directories(*path, ec);
  } else {
    std::filesystem::create_directory(*path, ec);
  }
  if (ec) {
    call.responder.error("failed to create folder " + *path + ": " + ec.message());
    return;
  }
  call.responder.json("null");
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
