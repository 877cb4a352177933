#pragma once
// The user messages between the host and its web-process extension.
//   call  "korvel-invoke" (command, key, page address, headers JSON, arguments JSON,
//         has body): the body, when there is one, is the one descriptor sent with it,
//         a sealed memory file.
//   reply "json" / "text" / "error" (text), or "file" (size) with one descriptor open
//         for reading: the answer's bytes.
namespace fw::channel {
inline constexpr const char* kCall = "korvel-invoke";
inline constexpr const char* kCallType = "(sssssb)";
inline constexpr const char* kJson = "json";
inline constexpr const char* kText = "text";
inline constexpr const char* kError = "error";
inline constexpr const char* kFile = "file";
}  // namespace fw::channel
