/*
 * Checks how the source of a call is judged from what arrives with it. scheme_call_source reads
 * the key header and the Origin header of a request on the program's own scheme, along with the
 * view's address. message_call_source judges a posted message by its sending page and the view's
 * address, and passes the given key through unchanged.
 */
#include "framework/core/call_source.hpp"

#include <gtest/gtest.h>

#include "framework/core/page_scripts.hpp"

namespace {

TEST(SchemeCallSource, TheKeyHeaderAndAnOwnPageWithNoForeignOrigin) {
  struct Case {
    std::map<std::string, std::string> headers;
    const char* view;
    const char* key;
    bool own;
  };
  // The key is copied from the key header whatever the verdict. A call is judged own only when the
  // view is a page under the program's own host and the origin is absent or exactly that host. A
  // trailing slash, a lookalike host, the text "null", a bare host with no page, a file view or an
  // empty view all judge false.
  const Case cases[] = {
      {{{fw::kInvokeKeyHeader, "k1"}}, "korvel://localhost/index.html", "k1", true},
      {{{fw::kInvokeKeyHeader, "k1"}, {"origin", "korvel://localhost"}}, "korvel://localhost/index.html", "k1", true},
      {{}, "korvel://localhost/index.html", "", true},
      {{{fw::kInvokeKeyHeader, "k1"}, {"origin", "null"}}, "korvel://localhost/index.html", "k1", false},
      {{{"origin", "korvel://localhost.other"}}, "korvel://localhost/index.html", "", false},
      {{{"origin", "korvel://localhost/"}}, "korvel://localhost/index.html", "", false},
      {{{fw::kInvokeKeyHeader, "k1"}}, "file:///tmp/dropped.pdf", "k1", false},
      {{{fw::kInvokeKeyHeader, "k1"}}, "korvel://localhost", "k1", false},
      {{{fw::kInvokeKeyHeader, "k1"}}, "", "k1", false},
  };
  for (const auto& c : cases) {
    const fw::CallSource source = fw::scheme_call_source(c.headers, c.view);
    const auto origin = c.headers.find("origin");
    const std::string shown = std::string(c.view) + " origin " + (origin == c.headers.end() ? "-" : origin->second);
    EXPECT_EQ(source.key, c.key) << shown;
    EXPECT_EQ(source.from_own_page, c.own) << shown;
  }
}

TEST(MessageCallSource, BothTheSendingPageAndTheViewAreTheProgramsOwn) {
  struct Case {
    const char* page;
    const char* view;
    bool own;
  };
  // Two different pages of the program's own host both pass. A page from another site, a view on
  // about:blank, or an empty page address each make the call foreign.
  const Case cases[] = {
      {"korvel://localhost/index.html", "korvel://localhost/index.html", true},
      {"korvel://localhost/splash.html", "korvel://localhost/index.html", true},
      {"https://example.com/", "korvel://localhost/index.html", false},
      {"korvel://localhost/index.html", "about:blank", false},
      {"", "korvel://localhost/index.html", false},
  };
  for (const auto& c : cases) {
    const fw::CallSource source = fw::message_call_source("k2", c.page, c.view);
    EXPECT_EQ(source.key, "k2");
    EXPECT_EQ(source.from_own_page, c.own) << c.page << " in " << c.view;
  }
}

}  // namespace
