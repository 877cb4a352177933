#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "config/app_context.hpp"
#include "framework/core/command_router.hpp"
#include "framework/core/memory_file.hpp"
#include "framework/services/fs_service.hpp"
#include "framework/services/path_service.hpp"
#include "framework/services/window_service.hpp"

namespace {

struct FakeWindows : fw::WindowHost {
  std::vector<std::string> calls;
  bool exists(const std::string& label) const override { return label == "main" || label == "splashscreen"; }
  fw::Status record(const char* what, const std::string& label) {
    calls.push_back(std::string(what) + " " + label);
    return fw::ok_status();
  }
  fw::Status close(const std::string& l) override { return record("close", l); }
  fw::Status show(const std::string& l) override { return record("show", l); }
  fw::Status focus(const std::string& l) override { return record("focus", l); }
  fw::Status minimize(const std::string& l) override { return record("minimize", l); }
  fw::Status maximize(const std::string& l) override { return record("maximize", l); }
  fw::Status unmaximize(const std::string& l) override { return record("unmaximize", l); }
  fw::Status toggle_maximize(const std::string& l) override { return record("toggle", l); }
  fw::Result<bool> is_maximized(const std::string&) const override { return false; }
  fw::Status start_dragging(const std::string& l) override { return record("drag", l); }
};

struct NoDialogs : fw::DialogBackend {
  void pick(const fw::FileDialogRequest&, std::function<void(std::optional<std::vector<std::string>>)> done) override {
    done(std::nullopt);
  }
  void message(const fw::MessageRequest&, std::function<void()> done) override { done(); }
  void ask(const fw::MessageRequest&, std::function<void(bool)> done) override { done(false); }
};

struct InlineThread : fw::MainThread {
  fw::Status post(std::function<void()> work) override {
    work();
    return fw::ok_status();
  }
};

class Router : public ::testing::Test {
 protected:
  Router()
      : context_(korvel::build_app_context(fw::embedded_asset_index())), builder_([](fw::AppHandle&) {
          return fw::ok_status();
        }) {
    builder_.register_service(std::make_unique<fw::FsService>());
    builder_.register_service(std::make_unique<fw::PathService>());
    builder_.register_service(std::make_unique<fw::WindowService>());
    builder_.command_handler([this](fw::Invoke& call) {
      if (call.command != "own_command") return false;
      handled_ = true;
      call.responder.json("[]");
      return true;
    });
    router_ = std::make_unique<fw::CommandRouter>(builder_, fw::ServiceEnv{context_, windows_, dialogs_, thread_});
  }

  // Routes one call; returns the answer's text, "ERR " + text for an error.
  std::string call(const std::string& command, const std::string& label, nlohmann::json args = {},
                   std::string key = "", bool own_page = true) {
    std::string answer = "<no answer>";
    fw::Invoke invoke{command, label, args.is_null() ? nlohmann::json::object() : args, {}, {},
                      fw::Responder([&](fw::Answer a) {
                        answer = (a.kind == fw::Answer::Kind::Error ? "ERR " : "") + a.text;
                      }),
                      false, nullptr};
    router_->route({key.empty() ? builder_.call_key() : key, own_page}, invoke);
    return answer;
  }

  // Routes one call from the main page over a transport that takes files or
  // not, and waits for its answer (the file service answers from a thread).
  fw::Answer call_fs(const std::string& command, nlohmann::json args, bool takes_files,
                     std::map<std::string, std::string> headers = {},
                     std::shared_ptr<const fw::SealedView> body = nullptr) {
    struct Wait {
      std::mutex lock;
      std::condition_variable done;
      std::optional<fw::Answer> answer;
    };
    auto wait = std::make_shared<Wait>();
    fw::Invoke invoke{"plugin:fs|" + command, "main", std::move(args), {}, std::move(headers),
                      fw::Responder([wait](fw::Answer a) {
                        std::lock_guard<std::mutex> guard(wait->lock);
                        wait->answer = std::move(a);
                        wait->done.notify_all();
                      }),
                      takes_files, std::move(body)};
    router_->route({builder_.call_key(), true}, invoke);
    std::unique_lock<std::mutex> guard(wait->lock);
    wait->done.wait(guard, [&] { return wait->answer.has_value(); });
    return *wait->answer;
  }

  fw::AppContext context_;
  fw::AppBuilder builder_;
  FakeWindows windows_;
  NoDialogs dialogs_;
  InlineThread thread_;
  std::unique_ptr<fw::CommandRouter> router_;
  bool handled_ = false;
};

TEST_F(Router, RefusesCallsWithoutTheKeyOrFromForeignPages) {
  EXPECT_EQ(call("own_command", "main", {}, std::string(64, '0')).rfind("ERR call refused", 0), 0u);
  EXPECT_EQ(call("own_command", "main", {}, "", false).rfind("ERR call refused", 0), 0u);
  EXPECT_FALSE(handled_);
}

TEST_F(Router, SendsBareNamesToTheProgramWithoutAGrantCheck) {
  EXPECT_EQ(call("own_command", "splashscreen"), "[]");
  EXPECT_TRUE(handled_);
  EXPECT_EQ(call("Own_Command", "main"), "ERR Command Own_Command not found");
}

TEST_F(Router, ChecksGrantsOfPluginCommandsByWindow) {
  EXPECT_EQ(call("plugin:window|minimize", "main", {{"label", "main"}}), "null");
  EXPECT_EQ(call("plugin:window|start_dragging", "splashscreen"),
            "ERR Command plugin:window|start_dragging not allowed by ACL");
  EXPECT_EQ(call("plugin:fs|remove", "main", {{"path", "/tmp/x"}}),
            "ERR Command plugin:fs|remove not allowed by ACL");
  EXPECT_EQ(windows_.calls, std::vector<std::string>{"minimize main"});
  // Granted, but no service of this program answers it.
  EXPECT_EQ(call("plugin:menu|new", "main"), "ERR Command plugin:menu|new not found");
}

TEST_F(Router, ServicesAnswerWithTheInvalidArgumentsText) {
  EXPECT_EQ(call("plugin:path|join", "main"),
            "ERR invalid args `paths` for command `plugin:path|join`: command plugin:path|join missing "
            "required key paths");
  EXPECT_EQ(call("plugin:path|join", "main", {{"paths", {"/tmp", "a.pdf"}}}), "\"/tmp/a.pdf\"");
  EXPECT_EQ(call("plugin:path|join", "main", {{"paths", {"/tmp/", "a.pdf"}}}), "\"/tmp/a.pdf\"");
}

TEST_F(Router, PathServiceResolvesTheUsersFolders) {
  context_.folders.temp = "/var/tmp";
  context_.folders.document = "/home/u/Dokumente";
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 12}}), "\"/var/tmp\"");
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 6}}), "\"/home/u/Dokumente\"");
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 6}, {"path", "Exported_PDFs"}}),
            "\"/home/u/Dokumente/Exported_PDFs\"");
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 99}}).rfind("ERR unknown path", 0), 0u);
}

// What a file answer's descriptor holds, read from its start.
std::string file_text(const fw::Answer& answer) {
  std::string text(answer.file_size, '\0');
  EXPECT_EQ(::pread(answer.file->get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  return text;
}

class FileChannel : public Router {
 protected:
  FileChannel() {
    folder_ = std::filesystem::temp_directory_path() / ("korvel-channel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  ~FileChannel() override { std::filesystem::remove_all(folder_); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }
  std::filesystem::path folder_;
};

TEST_F(FileChannel, ReadFileAnswersWithTheOpenFileOnlyWhereTheTransportTakesFiles) {
  std::string content(70000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7) & 255);
  const std::string path = write("doc.pdf", content);

  auto as_file = call_fs("read_file", {{"path", path}}, true);
  ASSERT_EQ(as_file.kind, fw::Answer::Kind::File);
  EXPECT_EQ(as_file.file_size, content.size());
  EXPECT_EQ(file_text(as_file), content);

  auto as_bytes = call_fs("read_file", {{"path", path}}, false);
  ASSERT_EQ(as_bytes.kind, fw::Answer::Kind::Bytes);
  EXPECT_EQ(std::string(as_bytes.bytes.begin(), as_bytes.bytes.end()), content);
}

TEST_F(FileChannel, ReadFileGivesBytesForFilesOfUnknownSize) {
  // An empty file, and a kernel file whose size reads as 0 but that has bytes.
  for (const std::string path : {write("empty.pdf", ""), std::string("/proc/self/status")}) {
    auto answer = call_fs("read_file", {{"path", path}}, true);
    ASSERT_EQ(answer.kind, fw::Answer::Kind::Bytes) << path;
    EXPECT_EQ(answer.bytes.empty(), path.find("empty") != std::string::npos) << path;
  }
}

TEST_F(FileChannel, BothTransportsRefuseTheSamePathsWithTheSameTexts) {
  const std::string webview_data = context_.folders.app_local_data + "/EBWebView/secret";
  struct Case {
    std::string path;
    std::string error_start;
  };
  for (const Case& c : {Case{webview_data, "forbidden path: " + webview_data},
                        Case{(folder_ / "missing.pdf").string(), "failed to open file"},
                        Case{folder_.string(), "failed to read file " + folder_.string() + ": it is a folder"}}) {
    for (bool takes_files : {true, false}) {
      auto answer = call_fs("read_file", {{"path", c.path}}, takes_files);
      ASSERT_EQ(answer.kind, fw::Answer::Kind::Error) << c.path;
      EXPECT_EQ(answer.text.rfind(c.error_start, 0), 0u) << answer.text;
    }
  }
}

TEST_F(FileChannel, WriteFileSavesASealedBodyWhole) {
  const std::string path = write("out.pdf", "old contents that are longer than the new ones");
  const std::string content = "%PDF-1.7 new";
  auto sealed = fw::sealed_memory_file(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
  ASSERT_TRUE(sealed);
  auto view = fw::SealedView::map(sealed.value().get());
  ASSERT_TRUE(view);
  auto answer = call_fs("write_file", nlohmann::json::object(), false, {{"path", path}}, view.value());
  ASSERT_EQ(answer.kind, fw::Answer::Kind::Json) << answer.text;
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), content);
}

TEST(MemoryFile, SealedFilesHoldTheirBytesAndCannotChange) {
  const fw::Bytes bytes{'%', 'P', 'D', 'F', 0, 255};
  auto file = fw::sealed_memory_file(bytes);
  ASSERT_TRUE(file);
  const int fd = file.value().get();
  EXPECT_LT(::write(fd, "x", 1), 0);
  EXPECT_NE(::ftruncate(fd, 2), 0);
  EXPECT_NE(::ftruncate(fd, 100), 0);
  auto view = fw::SealedView::map(fd);
  ASSERT_TRUE(view);
  EXPECT_EQ(fw::Bytes(view.value()->bytes().begin(), view.value()->bytes().end()), bytes);

  auto empty = fw::sealed_memory_file({});
  ASSERT_TRUE(empty);
  auto empty_view = fw::SealedView::map(empty.value().get());
  ASSERT_TRUE(empty_view);
  EXPECT_TRUE(empty_view.value()->bytes().empty());
}

TEST(MemoryFile, ViewsRefuseFilesThatCouldShrinkOrChange) {
  // Unsealed, sealed against growing only, and a plain file on disk.
  fw::OwnedFd open_memory(::memfd_create("t", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  ASSERT_EQ(::write(open_memory.get(), "abc", 3), 3);
  fw::OwnedFd grow_only(::memfd_create("t", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  ASSERT_EQ(::write(grow_only.get(), "abc", 3), 3);
  ASSERT_EQ(::fcntl(grow_only.get(), F_ADD_SEALS, F_SEAL_GROW), 0);
  const auto disk = std::filesystem::temp_directory_path() / ("korvel-view-" + std::to_string(::getpid()));
  std::ofstream(disk) << "abc";
  fw::OwnedFd on_disk(::open(disk.c_str(), O_RDONLY | O_CLOEXEC));
  for (int fd : {open_memory.get(), grow_only.get(), on_disk.get()}) {
    auto view = fw::SealedView::map(fd);
    ASSERT_FALSE(view);
    EXPECT_EQ(view.error(), "the bytes did not come in a sealed memory file");
  }
  std::filesystem::remove(disk);
}

}  // namespace
