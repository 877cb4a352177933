#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "config/build_app_context.hpp"
#include "framework/core/command_router.hpp"
#include "framework/core/file_limits.hpp"
#include "framework/core/memory_file.hpp"
#include "framework/services/app_service.hpp"
#include "framework/services/dialog_service.hpp"
#include "framework/services/fs_service.hpp"
#include "framework/services/opener_service.hpp"
#include "framework/services/path_service.hpp"
#include "framework/services/window_service.hpp"
#include "tests/host/case_name.hpp"

namespace {

// Records each window action as "action label" so tests can compare the exact list of actions.
// Only main and splashscreen exist, and is_maximized always answers false.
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

// Answers every dialog synchronously. pick hands back picked, which starts as nullopt (the dialog
// test reads that as "null"), and ask always answers no.
struct NoDialogs : fw::DialogBackend {
  std::optional<std::vector<std::string>> picked;  // what every file dialog answers
  void pick(const fw::FileDialogRequest&, std::function<void(std::optional<std::vector<std::string>>)> done) override {
    done(picked);
  }
  void message(const fw::MessageRequest&, std::function<void()> done) override { done(); }
  void ask(const fw::MessageRequest&, std::function<void(bool)> done) override { done(false); }
};

// Runs posted work on the calling thread before post returns, so answers routed through the main
// thread are in by the time route() returns.
struct InlineThread : fw::MainThread {
  fw::Status post(std::function<void()> work) override {
    work();
    return fw::ok_status();
  }
};

// Runs file work at once, so every answer is in before the call returns.
struct InlineWorkers : fw::Workers {
  fw::Status run(std::function<void()> job) override {
    job();
    return fw::ok_status();
  }
};

class Router : public ::testing::Test {
 protected:
  // The builder's setup callback does nothing. The router is created last in the body, after every
  // service and the command handler are registered with the builder.
  Router()
      : context_(korvel::build_app_context(fw::embedded_asset_index())), builder_([](fw::AppHandle&) {
          return fw::ok_status();
        }) {
    builder_.register_service(std::make_unique<fw::FsService>());
    builder_.register_service(std::make_unique<fw::DialogService>());
    // The opener records each URL into opened_ instead of opening it, so the wrong-type tests can
    // check that nothing was opened.
    builder_.register_service(std::make_unique<fw::OpenerService>([this](const std::string& url) {
      opened_.push_back(url);
      return fw::ok_status();
    }));
    builder_.register_service(std::make_unique<fw::PathService>());
    builder_.register_service(std::make_unique<fw::WindowService>());
    builder_.register_service(std::make_unique<fw::AppService>());
    // The program's own handler claims only the exact name own_command, answers "[]" and sets
    // handled_. Returning false for any other name leaves the router to answer "not found", e.g.
    // for Own_Command.
    builder_.command_handler([this](fw::Invoke& call, fw::ServiceEnv&) {
      if (call.command != "own_command") return false;
      handled_ = true;
      call.responder.json("[]");
      return true;
    });
    // The path test changes context_ after this line and expects the answers to follow the change.
    router_ = std::make_unique<fw::CommandRouter>(builder_, fw::ServiceEnv{context_, windows_, dialogs_, thread_, workers_});
  }

  // Routes one call; returns the answer's text, "ERR " + text for an error.
  std::string call(const std::string& command, const std::string& label, nlohmann::json args = {},
                   std::string key = "", bool own_page = true) {
    // This sentinel stays when no answer came at all, which the every-type test checks for.
    std::string answer = "<no answer>";
    int answers = 0;
    // Missing (null) arguments become an empty object. The transport takes no files and the call
    // carries no body.
    fw::Invoke invoke{command, label, args.is_null() ? nlohmann::json::object() : args, {}, {},
                      fw::Responder([&](fw::Answer a) {
                        ++answers;
                        // Only errors get the "ERR " prefix; other answers keep their text, so
                        // JSON answers read as JSON, e.g. "null" or "\"/tmp/a.pdf\"".
                        answer = (a.kind == fw::Answer::Kind::Error ? "ERR " : "") + a.text;
                      }),
                      false, nullptr};
    // An empty key means the builder's real call key. own_page is the second half of the
    // CallSource, so either half can be made wrong on its own.
    router_->route({key.empty() ? builder_.call_key() : key, own_page}, invoke);
    // Fails the test if the responder was called more than once for a single call.
    EXPECT_LE(answers, 1) << command;
    return answer;
  }

  // Routes one call from the main page over a transport that takes files or
  // not, and waits for its answer (the file service answers from a thread).
  fw::Answer call_fs(const std::string& command, nlohmann::json args, bool takes_files,
                     std::map<std::string, std::string> headers = {},
                     std::shared_ptr<const fw::SealedView> body = nullptr) {
    // Shared so the responder's copy keeps the state alive on whichever thread answers. The wait
    // below returns at once if the answer came before route() returned.
    struct Wait {
      std::mutex lock;
      std::condition_variable done;
      std::optional<fw::Answer> answer;
    };
    auto wait = std::make_shared<Wait>();
    // The headers carry what the call sends beside the body, e.g. the target path of write_file.
    // The last field is true exactly when a body was given.
    fw::Invoke invoke{"plugin:fs|" + command, "main", std::move(args), {}, std::move(headers),
                      fw::Responder([wait](fw::Answer a) {
                        std::lock_guard<std::mutex> guard(wait->lock);
                        wait->answer = std::move(a);
                        wait->done.notify_all();
                      }),
                      takes_files, body, body != nullptr};
    router_->route({builder_.call_key(), true}, invoke);
    std::unique_lock<std::mutex> guard(wait->lock);
    // The predicate covers both an answer that arrived before waiting and spurious wakeups.
    wait->done.wait(guard, [&] { return wait->answer.has_value(); });
    return *wait->answer;
  }

  fw::AppContext context_;
  fw::AppBuilder builder_;
  FakeWindows windows_;
  NoDialogs dialogs_;
  InlineThread thread_;
  InlineWorkers workers_;
  std::unique_ptr<fw::CommandRouter> router_;
  bool handled_ = false;
  std::vector<std::string> opened_;
};

// A 64-character key that is not the builder's key is refused, and so is the correct key from a
// page that is not the program's own. handled_ staying false shows the handler never ran.
// rfind(...,0)==0 is a starts-with test.
TEST_F(Router, RefusesCallsWithoutTheKeyOrFromForeignPages) {
  EXPECT_EQ(call("own_command", "main", {}, std::string(64, '0')).rfind("ERR call refused", 0), 0u);
  EXPECT_EQ(call("own_command", "main", {}, "", false).rfind("ERR call refused", 0), 0u);
  EXPECT_FALSE(handled_);
}

// A bare name reaches the program's handler even from splashscreen, a window that is refused
// plugin commands elsewhere. Matching is case-sensitive.
TEST_F(Router, SendsBareNamesToTheProgramWithoutAGrantCheck) {
  EXPECT_EQ(call("own_command", "splashscreen"), "[]");
  EXPECT_TRUE(handled_);
  EXPECT_EQ(call("Own_Command", "main"), "ERR Command Own_Command not found");
}

// Grants are checked per window label before any service is looked up. Only the granted minimize
// reached the window host, and a granted command that no service handles answers "not found".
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

// A missing key yields the invalid-arguments text. Joining gives one separator whether or not the
// first part already ends in a slash.
TEST_F(Router, ServicesAnswerWithTheInvalidArgumentsText) {
  EXPECT_EQ(call("plugin:path|join", "main"),
            "ERR invalid args `paths` for command `plugin:path|join`: command plugin:path|join missing "
            "required key paths");
  EXPECT_EQ(call("plugin:path|join", "main", {{"paths", {"/tmp", "a.pdf"}}}), "\"/tmp/a.pdf\"");
  EXPECT_EQ(call("plugin:path|join", "main", {{"paths", {"/tmp/", "a.pdf"}}}), "\"/tmp/a.pdf\"");
}

// With nothing picked, open answers null. save answers with only the first pick. A byte that is
// not UTF-8 refuses the whole pick, even though its first name was fine, and shows in the text as
// the replacement character (EF BF BD).
TEST_F(Router, DialogAnswersHoldOnlyNamesThatAreUtf8) {
  EXPECT_EQ(call("plugin:dialog|open", "main"), "null");
  dialogs_.picked = std::vector<std::string>{"/tmp/caf\xC3\xA9.pdf", "/tmp/b.pdf"};
  EXPECT_EQ(call("plugin:dialog|open", "main", {{"options", {{"multiple", true}}}}),
            "[\"/tmp/caf\xC3\xA9.pdf\",\"/tmp/b.pdf\"]");
  EXPECT_EQ(call("plugin:dialog|save", "main"), "\"/tmp/caf\xC3\xA9.pdf\"");
  // Linux names need not be UTF-8; such a pick is refused, never an abort.
  dialogs_.picked = std::vector<std::string>{"/tmp/ok.pdf", "/tmp/bad\xFFname.pdf"};
  EXPECT_EQ(call("plugin:dialog|open", "main", {{"options", {{"multiple", true}}}}),
            "ERR the file name is not valid UTF-8: /tmp/bad\xEF\xBF\xBDname.pdf");
}

// The answers come from the identity built by build_app_context. bundle_type gets its own "not
// available" text rather than "not found", and splashscreen is not granted app commands.
TEST_F(Router, AppServiceAnswersFromTheIdentity) {
  EXPECT_EQ(call("plugin:app|name", "main"), "\"Korvel PDF Editor\"");
  EXPECT_EQ(call("plugin:app|version", "main"), "\"1.1.0\"");
  EXPECT_EQ(call("plugin:app|identifier", "main"), "\"com.korvel.papyrine\"");
  EXPECT_EQ(call("plugin:app|framework_version", "main"), std::string("\"") + fw::kFrameworkVersion + "\"");
  EXPECT_EQ(call("plugin:app|bundle_type", "main"), "ERR Command plugin:app|bundle_type is not available in this program");
  EXPECT_EQ(call("plugin:app|name", "splashscreen"), "ERR Command plugin:app|name not allowed by ACL");
}

// The test pairs code 12 with folders.temp and code 6 with folders.document; an optional path is
// appended with one separator. An unknown code is an error.
TEST_F(Router, PathServiceResolvesTheUsersFolders) {
  context_.folders.temp = "/var/tmp";
  context_.folders.document = "/home/u/Dokumente";
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 12}}), "\"/var/tmp\"");
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 6}}), "\"/home/u/Dokumente\"");
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 6}, {"path", "Exported_PDFs"}}),
            "\"/home/u/Dokumente/Exported_PDFs\"");
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 99}}).rfind("ERR unknown path", 0), 0u);
  // A TMPDIR holding a byte that is not UTF-8: a clear error, not an abort.
  context_.folders.temp = "/tmp/bad\xFFname";
  EXPECT_EQ(call("plugin:path|resolve_directory", "main", {{"directory", 12}}),
            "ERR the folder name is not valid UTF-8: /tmp/bad\xEF\xBF\xBDname");
}

// What a file answer's descriptor holds, read from its start.
std::string file_text(const fw::Answer& answer) {
  std::string text(answer.file_size, '\0');
  EXPECT_EQ(::pread(answer.file->get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  return text;
}

// The folder name carries the process id so concurrent test runs do not share it, and the folder
// is removed with its contents after each test.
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

// 70000 bytes, more than 64 KiB, with pattern (i*7)&255 covering every byte value, e.g. i=37 gives
// 259&255=3. The same file must come back whole both as a descriptor and as bytes.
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

// A size of 0 cannot tell an empty file from a kernel file that still has bytes, so both are read
// as bytes. Only the empty one answers with no bytes.
TEST_F(FileChannel, ReadFileGivesBytesForFilesOfUnknownSize) {
  // An empty file, and a kernel file whose size reads as 0 but that has bytes.
  for (const std::string path : {write("empty.pdf", ""), std::string("/proc/self/status")}) {
    auto answer = call_fs("read_file", {{"path", path}}, true);
    ASSERT_EQ(answer.kind, fw::Answer::Kind::Bytes) << path;
    EXPECT_EQ(answer.bytes.empty(), path.find("empty") != std::string::npos) << path;
  }
}

// A path under the app's local data folder is forbidden, a missing file fails to open, and a
// folder is named as one. Both transports must start their error with the same text.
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

// The file starts longer than the new content. Reading back exactly the new content shows the old
// tail was cut off, not left behind. The path travels in the headers and the bytes in a sealed
// body.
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

// A write whose call brought arguments instead of bytes (what the page
// script sends for a missing body, undefined or a Blob) would empty the
// file: it is refused before the file is opened.
TEST_F(FileChannel, WriteFileWithoutBytesIsRefusedAndTheFileKept) {
  // Both cases send the path header but no body. The file must still hold its old text after both
  // refusals.
  const std::string old = "%PDF-1.7 the user's document";
  const std::string path = write("kept.pdf", old);
  struct Case {
    const char* name;
    nlohmann::json args;
  };
  for (const Case& c : {Case{"no arguments", nlohmann::json::object()}, Case{"the path as arguments", {{"path", path}}}}) {
    auto answer = call_fs("write_file", c.args, false, {{"path", path}});
    ASSERT_EQ(answer.kind, fw::Answer::Kind::Error) << c.name;
    EXPECT_EQ(answer.text, "failed to write file " + path +
                               ": the call brought no bytes to write (send an ArrayBuffer or a Uint8Array)")
        << c.name;
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), old);
  // An empty body that did come as bytes is an empty file, as asked.
  auto empty = fw::sealed_memory_file({});
  ASSERT_TRUE(empty);
  auto view = fw::SealedView::map(empty.value().get());
  ASSERT_TRUE(view);
  EXPECT_EQ(call_fs("write_file", nlohmann::json::object(), false, {{"path", path}}, view.value()).kind,
            fw::Answer::Kind::Json);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// a points to b and b to a, so resolving a never ends. exists answers false for it instead of an
// error.
TEST_F(FileChannel, ExistsAnswersFalseForALoopOfLinks) {
  std::filesystem::create_symlink("b", folder_ / "a");
  std::filesystem::create_symlink("a", folder_ / "b");
  EXPECT_EQ(call("plugin:fs|exists", "main", {{"path", (folder_ / "a").string()}}), "false");
  EXPECT_EQ(call("plugin:fs|exists", "main", {{"path", write("here.pdf", "x")}}), "true");
  // Out of scope stays refused.
  const std::string denied = context_.folders.app_local_data + "/EBWebView/x";
  EXPECT_EQ(call("plugin:fs|exists", "main", {{"path", denied}}), "ERR forbidden path: " + denied);
}

// Once sealed, a write and a resize in either direction all fail. The view gives back every byte,
// including 0 and 255, and an empty sealed file maps to an empty view.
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

// A sparse memory file costs its sender nothing: one larger than the
// largest file the program writes is refused before it is mapped.
TEST(MemoryFile, ViewsRefuseFilesLargerThanTheLargestFile) {
  // ftruncate makes the file one byte past the limit without filling it. All three seals are added
  // so that only the size check can refuse it.
  fw::OwnedFd sparse(::memfd_create("t", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  ASSERT_EQ(::ftruncate(sparse.get(), static_cast<off_t>(fw::kLargestFileBytes + 1)), 0);
  ASSERT_EQ(::fcntl(sparse.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE), 0);
  auto view = fw::SealedView::map(sparse.get());
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error(), "the bytes are larger than 4 GiB, the largest file the program handles");
}

// Each descriptor lacks the seals a view needs: one has none, one only stops growing, and one is a
// plain file on disk. All three are refused with the same text.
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

// Wrong types anywhere in the arguments, nested options included: the call
// is answered with the invalid-arguments text naming the key, and the
// service does nothing.
struct WrongTypeCase {
  const char* command;
  nlohmann::json args;
  const char* text;  // the whole error text
};

// Printed form that CaseName turns into the case's test name: the command, then the arguments as
// JSON.
void PrintTo(const WrongTypeCase& c, std::ostream* out) { *out << c.command << ' ' << c.args.dump(); }

class WrongTypes : public Router, public testing::WithParamInterface<WrongTypeCase> {};

// Besides the exact text, neither the window host nor the opener saw any action, so the service
// stopped before acting.
TEST_P(WrongTypes, AnswerTheInvalidArgumentsText) {
  const auto& c = GetParam();
  EXPECT_EQ(call(c.command, "main", c.args), std::string("ERR ") + c.text);
  EXPECT_EQ(windows_.calls, std::vector<std::string>{});
  EXPECT_EQ(opened_, std::vector<std::string>{});
}

// The text names the top-level argument in backticks. A nested fault adds its path after "at",
// with array indexes, e.g. options.filters[0].extensions[1].
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongTypes,
    testing::Values(
        WrongTypeCase{"plugin:fs|mkdir", {{"path", "/nonexistent/korvel"}, {"options", {{"recursive", 0}}}},
                      "invalid args `options` for command `plugin:fs|mkdir`: invalid type: number, expected a "
                      "boolean at `options.recursive`"},
        WrongTypeCase{"plugin:fs|mkdir", {{"path", "/nonexistent/korvel"}, {"options", {{"recursive", "yes"}}}},
                      "invalid args `options` for command `plugin:fs|mkdir`: invalid type: string, expected a "
                      "boolean at `options.recursive`"},
        WrongTypeCase{"plugin:fs|mkdir", {{"path", "/nonexistent/korvel"}, {"options", 1}},
                      "invalid args `options` for command `plugin:fs|mkdir`: invalid type: number, expected a map"},
        WrongTypeCase{"plugin:fs|read_file", {{"path", {1, 2}}},
                      "invalid args `path` for command `plugin:fs|read_file`: invalid type: array, expected a "
                      "string"},
        WrongTypeCase{"plugin:fs|stat", {{"path", nullptr}},
                      "invalid args `path` for command `plugin:fs|stat`: invalid type: null, expected a string"},
        WrongTypeCase{"plugin:dialog|open", {{"options", {{"filters", {{{"name", 5}, {"extensions", {"pdf"}}}}}}}},
                      "invalid args `options` for command `plugin:dialog|open`: invalid type: number, expected a "
                      "string at `options.filters[0].name`"},
        WrongTypeCase{"plugin:dialog|save", {{"options", {{"filters", {{{"name", "PDF"}, {"extensions", {"pdf", false}}}}}}}},
                      "invalid args `options` for command `plugin:dialog|save`: invalid type: boolean, expected a "
                      "string at `options.filters[0].extensions[1]`"},
        WrongTypeCase{"plugin:dialog|open", {{"options", {{"filters", "pdf"}}}},
                      "invalid args `options` for command `plugin:dialog|open`: invalid type: string, expected a "
                      "sequence of maps at `options.filters`"},
        WrongTypeCase{"plugin:dialog|open", {{"options", {{"multiple", 1}}}},
                      "invalid args `options` for command `plugin:dialog|open`: invalid type: number, expected a "
                      "boolean at `options.multiple`"},
        WrongTypeCase{"plugin:dialog|message", {{"message", "hi"}, {"title", 3}},
                      "invalid args `title` for command `plugin:dialog|message`: invalid type: number, expected a "
                      "string"},
        WrongTypeCase{"plugin:dialog|confirm", {{"message", {{"text", "hi"}}}},
                      "invalid args `message` for command `plugin:dialog|confirm`: invalid type: object, expected "
                      "a string"},
        WrongTypeCase{"plugin:window|close", {{"label", 5}},
                      "invalid args `label` for command `plugin:window|close`: invalid type: number, expected a "
                      "string"},
        WrongTypeCase{"plugin:path|resolve_directory", {{"directory", "12"}},
                      "invalid args `directory` for command `plugin:path|resolve_directory`: invalid type: string, "
                      "expected an integer"},
        WrongTypeCase{"plugin:path|resolve_directory", {{"directory", 12.5}},
                      "invalid args `directory` for command `plugin:path|resolve_directory`: invalid type: number, "
                      "expected an integer"},
        WrongTypeCase{"plugin:path|join", {{"paths", {"/tmp", 7}}},
                      "invalid args `paths` for command `plugin:path|join`: invalid type: number, expected a string "
                      "at `paths[1]`"},
        WrongTypeCase{"plugin:opener|open_url", {{"url", true}},
                      "invalid args `url` for command `plugin:opener|open_url`: invalid type: boolean, expected a "
                      "string"}),
    host_test::CaseName());

// Every value type in place of every argument of every command: each call
// is answered once and nothing throws.
TEST_F(Router, EveryCommandAnswersEveryWrongTypeOnce) {
  // Ten values covering every JSON type, including an empty and a one-element array and an object
  // holding a null.
  const std::vector<nlohmann::json> values = {nullptr, true, 0, -1, 1.5, "x", nlohmann::json::array(),
                                              nlohmann::json::array({1}), nlohmann::json::object(),
                                              {{"k", nullptr}}};
  const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
      {"plugin:fs|read_file", {"path"}},
      {"plugin:fs|stat", {"path"}},
      {"plugin:fs|exists", {"path"}},
      {"plugin:fs|mkdir", {"path", "options", "options.recursive"}},
      {"plugin:dialog|open", {"options", "options.multiple", "options.directory", "options.title",
                              "options.filters", "options.defaultPath"}},
      {"plugin:dialog|save", {"options", "options.title", "options.filters", "options.defaultPath"}},
      {"plugin:dialog|message", {"message", "title", "kind"}},
      {"plugin:dialog|confirm", {"message", "title", "kind"}},
      {"plugin:opener|open_url", {"url"}},
      {"plugin:path|resolve_directory", {"directory", "path"}},
      {"plugin:path|join", {"paths"}},
      {"plugin:window|is_maximized", {"label"}},
      {"plugin:window|minimize", {"label"}},
  };
  for (const auto& [command, keys] : commands) {
    for (const auto& key : keys) {
      for (const auto& value : values) {
        // The baseline arguments are well-formed for every command listed, so each call has
        // exactly one wrong value. A dotted key replaces one field inside the options object,
        // leaving the object itself in place.
        nlohmann::json args = {{"path", "/nonexistent/korvel"}, {"message", "m"}, {"url", "https://x"},
                               {"directory", 12}, {"paths", {"/a"}}, {"options", nlohmann::json::object()}};
        if (auto dot = key.find('.'); dot != std::string::npos)
          args[key.substr(0, dot)][key.substr(dot + 1)] = value;
        else
          args[key] = value;
        std::string answer;
        EXPECT_NO_THROW(answer = call(command, "main", args)) << command << " " << key << " " << value.dump();
        // The sentinel still being there means the router returned without ever answering this
        // call.
        EXPECT_NE(answer, "<no answer>") << command << " " << key << " " << value.dump();
      }
    }
  }
}

}  // namespace
