#pragma once
// The interface files compiled into the program, each one brotli stream.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/invoke.hpp"

namespace fw {

struct EmbeddedAsset {
  const char* key;  // "/index.html", "/assets/index-HASH.js", ...
  const unsigned char* data;
  std::size_t packed_size;
  std::size_t size;  // unpacked
};

class AssetIndex {
 public:
  AssetIndex() = default;
  AssetIndex(const EmbeddedAsset* assets, std::size_t count);

  // Unpacked bytes of the file stored under exactly this key.
  std::optional<Bytes> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::vector<std::string> keys() const;
  std::size_t packed_bytes() const;

 private:
  std::unordered_map<std::string_view, const EmbeddedAsset*> by_key_;
};

// Defined by the generated source that the build makes from dist/.
AssetIndex embedded_asset_index();

}  // namespace fw
