// Fuzz target: a page request's address, split and mapped to a stored file.
// Every address of the program's own host must find a file while the index
// holds "/index.html", and the decoded path must be valid UTF-8.
#include <brotli/encode.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core/asset_protocol.hpp"
#include "framework/core/utf8.hpp"

namespace {

struct Stored {
  std::string key;
  std::vector<unsigned char> packed;
  std::size_t size;
};

fw::AssetIndex small_index() {
  static std::vector<Stored> stored;
  static std::vector<fw::EmbeddedAsset> assets;
  const std::pair<const char*, const char*> files[] = {
      {"/index.html", "<!doctype html><div id=root></div>"},
      {"/splash.html", "<!doctype html><img src=splash.png>"},
      {"/icon.png", "\x89PNG\r\n\x1a\n"},
      {"/pdf.svg", "<svg/>"},
      {"/assets/index-abc.js", "export {}"},
      {"/docs/index.html", "<html></html>"},
  };
  for (const auto& [key, text] : files) {
    std::string data = text;
    std::size_t packed_size = BrotliEncoderMaxCompressedSize(data.size());
    std::vector<unsigned char> packed(packed_size);
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                          reinterpret_cast<const uint8_t*>(data.data()), &packed_size, packed.data());
    packed.resize(packed_size);
    stored.push_back({key, std::move(packed), data.size()});
  }
  for (const auto& s : stored) assets.push_back({s.key.c_str(), s.packed.data(), s.packed.size(), s.size});
  return fw::AssetIndex(assets.data(), assets.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fw::AssetIndex index = small_index();
  std::string uri = "korvel://localhost" + std::string(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == '!') uri = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto target = fw::split_request_uri(uri, "korvel");
  if (!target) return 0;
  if (!fw::is_valid_utf8(fw::decode_uri_path(target->path))) std::abort();
  auto served = fw::serve_asset(index, target->path);
  if (!served || served->content_type.empty()) std::abort();  // every request finds a file
  return 0;
}
