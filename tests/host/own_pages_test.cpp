/*
 * Checks is_own_page against a table of addresses. Only the korvel scheme with host exactly
 * "localhost" followed by a path counts as the program's own. A missing path, a longer host, user
 * info, a port, another scheme, a blob or data address, or an empty text does not.
 */
#include "framework/core/own_pages.hpp"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(OwnPagesTest, OnlyTheProgramsOriginIsItsOwn) {
  struct Case {
    const char* address;
    bool own;
  };
  const Case cases[] = {
      {"korvel://localhost/index.html", true},
      {"korvel://localhost/", true},
      {"korvel://localhost/splash.html#x", true},
      {"korvel://localhost", false},
      {"korvel://localhost.other/index.html", false},
      {"korvel://localhost@other/index.html", false},
      {"korvel://localhost:8080/index.html", false},
      {"korvel://other/index.html", false},
      {"file:///tmp/dropped.pdf", false},
      {"about:blank", false},
      {"blob:korvel://localhost/0b1f", false},
      {"data:text/html,x", false},
      {"https://localhost/index.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_own_page(c.address), c.own) << c.address;
}

}  // namespace
}  // namespace fw
