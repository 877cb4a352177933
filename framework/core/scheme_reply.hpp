#pragma once
// What the URI-scheme road answers a request with: a status, a content type
// and the bytes. Every answer of that road is made here, so the page reads
// the same statuses and types for the same outcomes.
#include <string>

#include "framework/core/invoke.hpp"

namespace fw {

struct SchemeReply {
  int status = 200;
  std::string content_type;
  Bytes body;
};

inline constexpr const char* kPlainText = "text/plain; charset=utf-8";

// A call's answer: 200 with JSON, text or bytes; 400 with the error text (the
// page's promise rejects with it); 500 for an open file, which this road
// cannot carry.
SchemeReply reply_to_call(Answer answer);

// A plain-text reply, for refusals and faults.
SchemeReply plain_reply(int status, const std::string& text);

}  // namespace fw
