#include "framework/services/fs_service.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "framework/core/arg_reader.hpp"
#include "framework/core/asset_protocol.hpp"
#include "framework/services/read_whole_file.hpp"
#include "framework/services/save_file.hpp"

namespace fw {
namespace {

using PathCheck = std::function<bool(const std::string&)>;

std::string system_error(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

void refuse(const std::string& path, const Responder& responder) { responder.error("forbidden path: " + path); }

// Runs a file call on a worker, after the scope check there (it follows
// links, so it touches the disk too). The work, or refused for a path out of
// scope, answers through the responder.
template <typename Work, typename Refused = decltype(&refuse)>
void run_checked(Invoke& call, ServiceEnv& env, std::string path, Work work, Refused refused = &refuse) {
  auto job = [responder = call.responder, allowed = PathCheck(env.context.path_allowed),
              path = std::move(path), work = std::move(work), refused = std::move(refused)]() mutable {
    // Worker thread.
    answer_failures(responder, [&] {
      if (!allowed || !allowed(path)) return refused(path, responder);
      work(path, responder);
    });
  };
  auto queued = env.workers.run(std::move(job));
  if (!queued) call.responder.error(queued.error());
}

void read_file(Invoke& call, ServiceEnv& env) {
  auto path = ArgReader(call).text("path");
  if (!path) return;
  run_checked(call, env, *path, [takes_files = call.takes_files, from = call.files_from](const std::string& p,
                                                                                        const Responder& responder) {
    responder.respond(read_answer(p, takes_files, from));
  });
}

void write_file(Invoke& call, ServiceEnv& env) {
  auto header = call.headers.find("path");
  if (header == call.headers.end()) {
    call.responder.error(missing_key_text(call.command, "path"));
    return;
  }
  // Arguments in place of bytes would save an empty file over the old one.
  if (!call.carries_bytes) {
    call.responder.error("failed to write file " + decode_uri_path(header->second) +
                         ": the call brought no bytes to write (send an ArrayBuffer or a Uint8Array)");
    return;
  }
  // The page sends the path URI-component-encoded.
  run_checked(call, env, decode_uri_path(header->second),
              [body = std::move(call.body), sealed = call.sealed_body](const std::string& p,
                                                                        const Responder& responder) {
                // A sealed body is copied by the kernel from its memory file.
                auto written = sealed ? save_file_from_fd(p, sealed->fd()) : save_file(p, body);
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
  }, [](const std::string& p, const Responder& responder) {
    // A loop of links names no file (the scope cannot follow it to judge
    // it): it does not exist, rather than being forbidden.
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 && errno == ELOOP) return responder.json("false");
    refuse(p, responder);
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
