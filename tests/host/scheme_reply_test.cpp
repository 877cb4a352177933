/*
 * Checks that reply_to_call turns each kind of fw::Answer into the status, content type and body a
 * scheme request gets back, and that a file answer becomes a 500 text error instead of being sent.
 */
#include "framework/core/scheme_reply.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

TEST(SchemeReply, EachAnswerHasItsStatusAndType) {
  struct Case {
    fw::Answer answer;
    int status;
    const char* type;
    std::string body;
  };
  const Case cases[] = {
      {fw::Answer::json("{\"a\":1}"), 200, "application/json", "{\"a\":1}"},
      {fw::Answer::plain("text"), 200, "text/plain; charset=utf-8", "text"},
      {fw::Answer::raw({0, 1, 255}), 200, "application/octet-stream", std::string("\0\1\xff", 3)},
      {fw::Answer::error("not allowed"), 400, "text/plain; charset=utf-8", "not allowed"},
      {fw::Answer::open_file(fw::OwnedFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)), 0), 500,
       "text/plain; charset=utf-8", "a file answer cannot travel here"},
  };
  for (const auto& c : cases) {
    const fw::SchemeReply reply = fw::reply_to_call(c.answer);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(reply.content_type, c.type) << c.body;
    // The body is compared as bytes, so the raw case keeps its zero byte because its expected
    // string is built with an explicit length of 3.
    EXPECT_EQ(std::string(reply.body.begin(), reply.body.end()), c.body);
  }
}

}  // namespace
