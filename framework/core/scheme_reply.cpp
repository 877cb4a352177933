/*
 * Turns call answers into scheme-road replies, choosing the status and content type by the
 * answer's kind.
 */
#include "framework/core/scheme_reply.hpp"

namespace fw {

SchemeReply plain_reply(int status, const std::string& text) {
  return {status, kPlainText, Bytes(text.begin(), text.end())};
}

SchemeReply reply_to_call(Answer answer) {
  switch (answer.kind) {
    case Answer::Kind::Json:
      return {200, "application/json", Bytes(answer.text.begin(), answer.text.end())};
    case Answer::Kind::Text:
      return plain_reply(200, answer.text);
    case Answer::Kind::Bytes:
      // Bytes answers are moved into the body; an Error answer keeps its text as the body for the
      // page to read.
      return {200, "application/octet-stream", std::move(answer.bytes)};
    case Answer::Kind::Error:
      return plain_reply(400, answer.text);
    case Answer::Kind::File:
      break;
  }
  // This road never asks for files.
  return plain_reply(500, "a file answer cannot travel here");
}

}  // namespace fw
