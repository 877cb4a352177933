/*
 * Tests decode_call, which turns an escaped command name, headers and a body into a call. The name
 * is percent-decoded and header names are lower-cased. A body declared as application/json becomes
 * the argument object, while any other body stays raw and the call is marked carries_bytes. Every
 * refusal is an error text that names the command and gives the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/call_request.hpp"
#include "tests/host/case_name.hpp"

namespace {

fw::Bytes bytes_of(const std::string& text) { return fw::Bytes(text.begin(), text.end()); }

// The mixed-case header name shows the lower-casing, since the decoded map is read with a
// lower-case key.
const std::vector<std::pair<std::string, std::string>> kJson = {{"Content-Type", "application/json"},
                                                                 {"Korvel-Invoke-Key", "k"}};

TEST(DecodeCallTest, JsonBodyBecomesTheArguments) {
  auto call = fw::decode_call("plugin%3Afs%7Cstat", kJson, bytes_of(R"({"path":"/a b"})"));
  ASSERT_TRUE(call);
  EXPECT_EQ(call.value().command, "plugin:fs|stat");
  EXPECT_EQ(call.value().args, nlohmann::json({{"path", "/a b"}}));
  EXPECT_TRUE(call.value().body.empty());
  EXPECT_FALSE(call.value().carries_bytes);
  EXPECT_EQ(call.value().headers.at("korvel-invoke-key"), "k");
}

TEST(DecodeCallTest, OtherBodiesStayRaw) {
  auto call = fw::decode_call("plugin%3Afs%7Cwrite_file",
                              {{"content-type", "application/octet-stream"}, {"path", "%2Ftmp%2Fx"}},
                              bytes_of("{not json"));
  ASSERT_TRUE(call);
  EXPECT_EQ(call.value().body, bytes_of("{not json"));
  EXPECT_TRUE(call.value().carries_bytes);
  EXPECT_EQ(call.value().args, nlohmann::json::object());
  EXPECT_EQ(call.value().headers.at("path"), "%2Ftmp%2Fx");
}

struct BadBody {
  const char* body;
  const char* fault;
};

void PrintTo(const BadBody& c, std::ostream* out) { *out << c.body; }

class DecodeCallFaults : public testing::TestWithParam<BadBody> {};

TEST_P(DecodeCallFaults, AnswerAnErrorNamingTheCommand) {
  auto call = fw::decode_call("get_file_metadata", kJson, bytes_of(GetParam().body));
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error(), std::string("invalid args for command `get_file_metadata`: ") + GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DecodeCallFaults,
    testing::Values(BadBody{"", "the arguments are not valid JSON (line 1, column 1): unexpected end of input; "
                                "expected '[', '{', or a literal"},
                    BadBody{"[1,2]", "the arguments are not a JSON object"},
                    BadBody{"{\"a\":", "the arguments are not valid JSON (line 1, column 6): unexpected end of input; "
                                     "expected '[', '{', or a literal"},
                    BadBody{"\"text\"", "the arguments are not a JSON object"},
                    BadBody{"{\"a\":\"\xFF\"}", "the arguments are not valid JSON (line 1, column 7): invalid string: "
                                              "ill-formed UTF-8 byte"},
                    BadBody{"{\"n\":1e400}", "the arguments hold a number too large to read"},
                    // A lone half of a UTF-16 pair, as JSON.stringify writes it.
                    BadBody{"{\"path\":\"/tmp/\\ud800.pdf\"}",
                            "the arguments are not valid JSON (line 1, column 21): invalid string: surrogate "
                            "U+D800..U+DBFF must be followed by U+DC00..U+DFFF"}),
    host_test::CaseName());

TEST(DecodeCallTest, DeepNestingIsRefusedButBracketsInStringsAreNot) {
  // The outer object plus kMaxArgumentDepth nested arrays is one level deeper than
  // kMaxArgumentDepth.
  std::string deep = "{\"a\":" + std::string(fw::kMaxArgumentDepth, '[') + std::string(fw::kMaxArgumentDepth, ']') + "}";
  auto refused = fw::decode_call("c", kJson, bytes_of(deep));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid args for command `c`: the arguments are nested too deeply");
  // A thousand "[" inside a string add no depth. The escaped quote checks that \" does not end the
  // string early.
  std::string text = "{\"a\":\"" + std::string(1000, '[') + "\\\"\"}";
  EXPECT_TRUE(fw::decode_call("c", kJson, bytes_of(text)));
}

}  // namespace
