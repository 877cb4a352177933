/*
 * Checks the program's fixed configuration: the two window definitions and their flags, and the
 * context that build_app_context assembles (identity, content-security policy, icon, asset index
 * and the three permission callbacks). It also compares the window icon's pixels with an outside
 * decoder's output, and checks the semantic-version parser. Each test builds its own values, so
 * the tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/build_app_context.hpp"
#include "config/app_identity.hpp"
#include "config/window_definitions.hpp"

namespace {

TEST(WindowTable, TwoWindowsInCreationOrderWithTheirSettings) {
  const auto windows = korvel::window_definitions();
  // ASSERT rather than EXPECT, because the next lines index [0] and [1] and would read past the
  // end of a shorter table.
  ASSERT_EQ(windows.size(), 2u);
  const auto& main = windows[0];
  const auto& splash = windows[1];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Korvel PDF Editor");
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1200, 800));
  EXPECT_TRUE(main.center && main.resizable && main.create && main.focus);
  // The OR'd form fails if any one listed flag is set, but the failure message does not say which
  // one.
  EXPECT_FALSE(main.visible || main.decorations || main.transparent || main.always_on_top ||
               main.drag_drop_enabled || main.zoom_hotkeys_enabled);

  EXPECT_EQ(splash.label, "splashscreen");
  EXPECT_EQ(splash.url, "/splash.html");
  EXPECT_EQ(splash.title, "Starting Brannock...");
  EXPECT_EQ(std::make_pair(splash.width, splash.height), std::make_pair(530, 380));
  EXPECT_TRUE(splash.center && splash.visible && splash.transparent && splash.always_on_top &&
              splash.drag_drop_enabled);
  EXPECT_FALSE(splash.resizable || splash.decorations || splash.zoom_hotkeys_enabled);
}

TEST(AppContext, CarriesIdentityIconGrantsAndScopes) {
  const auto context = korvel::build_app_context(fw::embedded_asset_index());
  EXPECT_EQ(context.identity.name, "Korvel PDF Editor");
  EXPECT_EQ(context.identity.version.text(), "1.1.0");
  EXPECT_EQ(context.identity.identifier, "com.korvel.papyrine");
  EXPECT_EQ(context.identity.authors, "Brannock Software");
  EXPECT_EQ(context.identity.package_name, "KORVEL-PDF-EDITOR");
  // Scripts and workers only from the program itself, no inline script, no eval.
  ASSERT_TRUE(context.security.content_security_policy.has_value());
  const std::string& policy = *context.security.content_security_policy;
  // The directives are matched as one substring, so they must appear in this order and with this
  // spacing; 'wasm-unsafe-eval' is accepted while the next line requires that plain 'unsafe-eval'
  // appears nowhere.
  EXPECT_NE(policy.find("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self';"), std::string::npos)
      << policy;
  EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos);
  // 4096 bytes is 32 x 32 pixels at 4 bytes each (RGBA); the product alone would also accept other
  // shapes, which the icon test pins to 32 x 32.
  EXPECT_EQ(context.icon.width * context.icon.height * 4, 4096);
  ASSERT_NE(context.icon.rgba, nullptr);
  EXPECT_TRUE(context.assets.contains("/index.html"));
  // Command permission depends on the calling window's label: the same command is allowed for
  // "main" and refused for "splashscreen".
  EXPECT_TRUE(context.command_allowed("plugin:fs|read_file", "main"));
  EXPECT_FALSE(context.command_allowed("plugin:fs|read_file", "splashscreen"));
  EXPECT_TRUE(context.path_allowed("/srv/any/where.pdf"));
  EXPECT_TRUE(context.url_allowed("mailto:help@example.org"));
  EXPECT_FALSE(context.url_allowed("file:///etc/passwd"));
}

// The window icon is the packaged 32 x 32 icon's pixels, as an independent
// reader (ImageMagick) decodes them.
TEST(WindowIconTest, HoldsThePackagedIconsPixels) {
  // The path macro is pasted inside single quotes for the shell, so it must hold no quote; convert
  // writes the raw 8-bit RGBA pixels to standard output.
  FILE* pipe = ::popen("convert '" KORVEL_WINDOW_ICON_PNG "' -depth 8 rgba:-", "r");
  ASSERT_NE(pipe, nullptr);
  std::string decoded;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) decoded.append(buffer, n);
  // pclose returns the command's wait status; nonzero means convert failed or is absent, so the
  // byte count below would mean nothing.
  ASSERT_EQ(::pclose(pipe), 0);
  ASSERT_EQ(decoded.size(), 4096u);
  // An empty AssetIndex is passed, so this test expects the icon to be built without any of the
  // index's files.
  const fw::AppContext context = korvel::build_app_context(fw::AssetIndex());
  ASSERT_EQ(context.icon.width, 32);
  ASSERT_EQ(context.icon.height, 32);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(context.icon.rgba), 4096), decoded);
}

TEST(SemanticVersion, ReadsOnlyPlainTriples) {
  EXPECT_EQ(fw::parse_semantic_version("1.1.0")->text(), "1.1.0");
  // Refused forms: empty, two parts, a pre-release suffix, an empty part, non-digits and a
  // trailing space; "<< bad" names the input that failed.
  for (const char* bad : {"", "1.1", "1.1.0-beta", "1..0", "a.b.c", "1.1.0 "})
    EXPECT_FALSE(fw::parse_semantic_version(bad).has_value()) << bad;
}

}  // namespace
