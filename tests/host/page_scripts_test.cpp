/*
 * Checks that internals_script writes the key and window label as JSON string literals, so a quote
 * in the key arrives escaped, and that no placeholder name is left in the script.
 */
#include "framework/core/page_scripts.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PageScripts, TheTransportCarriesTheKeyAndLabelAsJsonTexts) {
  const std::string script = fw::internals_script("k\"1", "main");
  EXPECT_NE(script.find("const key = \"k\\\"1\";"), std::string::npos);
  EXPECT_NE(script.find("const label = \"main\";"), std::string::npos);
  EXPECT_EQ(script.find("__KORVEL_CALL_KEY__"), std::string::npos);
  EXPECT_EQ(script.find("__KORVEL_WINDOW_LABEL__"), std::string::npos);
}

}  // namespace
