#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/app_context.hpp"
#include "framework/core/command_router.hpp"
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

}  // namespace
