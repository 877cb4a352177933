#pragma once
#include <string>

namespace fw {

// The call transport every page of the program gets before its own scripts:
// window.__KORVEL_INTERNALS__ with invoke() and the window's metadata.
std::string internals_script(const std::string& call_key, const std::string& window_label);

// The scheme, host and path prefix that pages call the host through.
inline constexpr const char* kScheme = "korvel";
inline constexpr const char* kHost = "localhost";
inline constexpr const char* kInvokePathPrefix = "/__korvel_invoke__/";
// Large call bodies come ahead of their call in pieces, posted here.
inline constexpr const char* kUploadPathPrefix = "/__korvel_upload__/";
// Large answers stay in the host's open file, read a range a request here.
inline constexpr const char* kServedPathPrefix = "/__korvel_file__/";
inline constexpr const char* kServedFileType = "application/vnd.korvel.file+json";
inline constexpr const char* kRangeHeader = "korvel-range";
inline constexpr const char* kInvokeKeyHeader = "korvel-invoke-key";

}  // namespace fw
